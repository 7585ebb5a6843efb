/*
 * Reads and writes one flat folder of files on Dropbox or Google Drive through blocking HTTP
 * calls. File and account requests go through sendAuthorized, which adds the bearer token, renews
 * it when needed and turns HTTP statuses into store errors. The Dropbox store addresses a file by
 * its path, so a name is enough; the Drive store needs an identifier, which it finds by listing
 * and keeps in m_known. A run opens with beginRun, which sets the cancel flag and drops the old
 * client and listing; the HTTP client is built on first use.
 */
#include "platform/corekeyloft/MVRemoteFileStore.h"

#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVOAuthSession.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

// A value stored as empty counts as not set, so a cleared setting falls back to its default.
QString MVRemoteSetting(const QString& key, const QString& fallback) {
    const QString value = UserDefaults::standard().stringForKey(key);
    return value.isEmpty() ? fallback : value;
}

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVRemoteFileStore", text);
}

// Text that is no number, zero and negative values all give 30000: "5000" gives 5000, while "abc",
// "0" and "-5" give 30000.
int timeoutMs() {
    bool ok = false;
    const int ms = MVRemoteSetting(QStringLiteral("MVRemoteSyncTimeoutKey"), QStringLiteral("30000")).toInt(&ok);
    return ok && ms > 0 ? ms : 30000;
}

QByteArray bearer(const QString& token) {
    return "Bearer " + token.toLatin1();
}
} // namespace

MVRemoteFileStore::MVRemoteFileStore(MVOAuthSession* session, QString serviceName)
    : m_session(session), m_serviceName(std::move(serviceName)) {}

MVRemoteFileStore::~MVRemoteFileStore() = default;

// The pointer is stored, not the flag's value, so the flag must live as long as this store may
// build or use a client with it. Dropping the client makes the next http() call pick up the new
// flag, and clearing m_known keeps identifiers of an earlier run from being used.
void MVRemoteFileStore::beginRun(const std::atomic<bool>* cancel) {
    m_cancel = cancel;
    m_http.reset();
    m_known.clear();
}

// Only the client goes. The cancel pointer and the listing stay until the next beginRun, and a
// request sent after this would build a new client with the same flag.
void MVRemoteFileStore::endRun() {
    m_http.reset();
}

// The client is made on the thread that sends first. The timeout is read at that moment, so a
// changed setting takes effect once the client has been dropped and built again.
MVHttpClient& MVRemoteFileStore::http() {
    if (!m_http)
        m_http = std::make_unique<MVHttpClient>(timeoutMs(), m_cancel);
    return *m_http;
}

// Codes mean something only within their domain, so the domain is compared first. The 401 sign-in
// error therefore gives 0, and callers must test its domain to recognise it.
int MVRemoteFileStore::failure(const Error& error) {
    return error.domain() == MVRemoteFileStoreErrorDomain ? error.code() : 0;
}

// The service name replaces %1 in the description only. The reason is handed over separately, so a
// percent sign in a server's text is not taken for a placeholder.
Error MVRemoteFileStore::storeError(int failure, const QString& reason) const {
    QString description;
    switch (failure) {
    case NotFound:
        description = tr("The file is missing on %1");
        break;
    case Conflict:
        description = tr("The file already exists on %1");
        break;
    case Unreachable:
        description = tr("%1 cannot be reached");
        break;
    case ServerError:
        description = tr("%1 is not answering properly");
        break;
    case TooLarge:
        description = tr("The data is too large for %1");
        break;
    default:
        description = tr("%1 sent an answer that cannot be used");
        break;
    }
    return Error(MVRemoteFileStoreErrorDomain, failure, description.arg(m_serviceName), reason);
}

// An empty body, broken JSON and a top-level array all fail as BadAnswer. The object is written on
// success only, so a caller's earlier value survives a failure.
bool MVRemoteFileStore::parseJSONObject(const MVHttpResponse& response, QJsonObject* object, Error* error) const {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return Error::set(error, storeError(BadAnswer, tr("The answer is not a JSON object")));
    *object = doc.object();
    return true;
}

// Each call allows one renewal and one repeat, so the loop sends at most three times: a 503 is
// repeated, the repeat gets a 401, the token is renewed, and the third answer is final. Statuses
// in `accepted` return true, so the caller must look at the status before using the body.
bool MVRemoteFileStore::sendAuthorized(const MVHttpRequest& request, MVHttpResponse* response, Error* error,
                                       const QList<int>& accepted) {
    // Shared ending for a missing sign-in, a refused renewal and a 401 that follows a renewal. The
    // tokens are dropped before the error is set, so the caller only has to pass the error on.
    const auto unauthorized = [&] {
        m_session->signOut();
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("%1 no longer accepts this device's sign-in; its tokens were removed").arg(m_serviceName));
        return Error::set(
            error, Error(MVRemoteHTTPStatusErrorDomain, 401, tr("Sign in to %1 again").arg(m_serviceName),
                         tr("%1 no longer accepts this device's sign-in. Please sign in again.").arg(m_serviceName)));
    };
    if (!m_session->isAuthorized())
        return unauthorized();
    bool renewed = false;
    bool retried = false;
    for (;;) {
        // The flag also covers a new token that already counts as expired, for example with a
        // wrong local clock. It is then sent anyway and the service decides, where renewing again
        // could go on forever.
        if (m_session->accessTokenExpired() && !renewed) {
            renewed = true;
            Error refreshError;
            const MVOAuthSession::RefreshResult result = m_session->refresh(http(), &refreshError);
            if (result == MVOAuthSession::Rejected)
                return unauthorized();
            // Unlike Rejected, this leaves the tokens in place: a renewal that could not be
            // carried out says nothing about the sign-in, so a later run can try again.
            if (result == MVOAuthSession::Unavailable)
                return Error::set(error, storeError(Unreachable, refreshError.failureReason()));
        }
        // Each pass starts from the caller's request. Appending to one shared copy would leave the
        // old Authorization header in front of the new one after a renewal.
        MVHttpRequest sent = request;
        sent.headers.append({"Authorization", bearer(m_session->accessToken())});
        *response = http().send(sent);
        // Accepted statuses are tested before the renewal and repeat branches, so they reach the
        // caller at once, without a second send.
        if (response->ok() || accepted.contains(response->status))
            return true;
        if (response->status == 401) {
            // A token renewed during this call was refused as well, so another renewal would not
            // help.
            if (renewed)
                return unauthorized();
            renewed = true;
            Error refreshError;
            const MVOAuthSession::RefreshResult result = m_session->refresh(http(), &refreshError);
            if (result == MVOAuthSession::Rejected)
                return unauthorized();
            if (result == MVOAuthSession::Unavailable)
                return Error::set(error, storeError(Unreachable, refreshError.failureReason()));
            continue;
        }
        // Server errors and rate limiting share the single repeat. The pause blocks the calling
        // thread for a quarter of a second.
        if ((response->status >= 500 || response->status == 429) && !retried) {
            retried = true;
            QThread::msleep(250);
            continue;
        }
        if (response->tooLarge)
            return Error::set(error, storeError(TooLarge, response->errorText));
        if (response->status >= 500 || response->status == 429)
            return Error::set(error, storeError(ServerError, tr("HTTP status %1").arg(response->status)));
        // Status 0 is taken as no HTTP answer at all, so the client's own error text is the only
        // reason there is to give.
        if (response->status == 0)
            return Error::set(error, storeError(Unreachable, response->errorText));
        if (response->status == 404)
            return Error::set(error, storeError(NotFound, tr("HTTP status 404")));
        return Error::set(error, storeError(BadAnswer, tr("HTTP status %1").arg(response->status)));
    }
}

// Dropbox.

MVDropboxFileStore::MVDropboxFileStore(MVOAuthSession* session)
    : MVRemoteFileStore(session, QStringLiteral("Dropbox")) {}

// The path starts with a slash and ends without one; callers append a slash and the file name.
QString MVDropboxFileStore::folderPath() const {
    return u'/' + MVMorvaneDirectoryName + u'/' + MVShardsDirectoryName;
}

namespace {
// The version part is appended as it stands, so an address given in the settings must not end with
// a slash.
QUrl dropboxAPI(const QString& endpoint) {
    return QUrl(MVRemoteSetting(QStringLiteral("MVDropboxAPIURLKey"), QStringLiteral("https://api.dropboxapi.com")) +
                QStringLiteral("/2/") + endpoint);
}
QUrl dropboxContent(const QString& endpoint) {
    return QUrl(
        MVRemoteSetting(QStringLiteral("MVDropboxContentURLKey"), QStringLiteral("https://content.dropboxapi.com")) +
        QStringLiteral("/2/") + endpoint);
}
// The argument header is JSON with every character outside ASCII escaped.
QByteArray apiArg(const QJsonObject& argument) {
    const QString json = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    QByteArray out;
    for (const QChar c : json) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}
// A body that is not JSON, or has no such key, gives an empty string and no error.
QString errorSummary(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("error_summary")).toString();
}
} // namespace

// Dropbox answers 409 for errors of the endpoint itself, so that status is accepted here and told
// apart by its summary text: one containing "not_found" becomes NotFound, anything else, even an
// empty summary, becomes Conflict. The result is filled only when true is returned.
bool MVDropboxFileStore::rpc(const QString& endpoint, const QJsonObject& argument, QJsonObject* result, Error* error,
                             QString* conflictSummary) {
    MVHttpRequest request;
    request.verb = "POST";
    request.url = dropboxAPI(endpoint);
    // An endpoint without arguments, such as users/get_current_account, gets neither a body nor a
    // JSON content type.
    if (!argument.isEmpty()) {
        request.headers = {{"Content-Type", "application/json"}};
        request.body = QJsonDocument(argument).toJson(QJsonDocument::Compact);
    }
    request.maxBytes = MaxAnswerBytes;
    MVHttpResponse response;
    if (!sendAuthorized(request, &response, error, {409}))
        return false;
    if (response.status == 409) {
        const QString summary = errorSummary(response.body);
        if (conflictSummary)
            *conflictSummary = summary;
        return Error::set(error,
                          storeError(summary.contains(QLatin1String("not_found")) ? NotFound : Conflict, summary));
    }
    return parseJSONObject(response, result, error);
}

// Both the output and m_known are emptied first and then filled page by page. A failure on a later
// page leaves the earlier entries in them, so the output counts only when true is returned.
bool MVDropboxFileStore::list(QList<MVRemoteFileEntry>* files, Error* error) {
    files->clear();
    m_known.clear();
    QJsonObject page;
    Error failed;
    // The first call reports into a local error, so that a missing folder, which is a normal empty
    // result, leaves the caller's error untouched.
    if (!rpc(QStringLiteral("files/list_folder"), {{QStringLiteral("path"), folderPath()}}, &page, &failed)) {
        if (failure(failed) == NotFound)
            return true; // no folder yet: no files
        return Error::set(error, failed);
    }
    // The bound ends the loop if the service keeps announcing more pages.
    for (int pages = 0; pages < 1000; ++pages) {
        const QJsonValue entries = page.value(QStringLiteral("entries"));
        if (!entries.isArray())
            return Error::set(error, storeError(BadAnswer, tr("The folder listing has no entries")));
        for (const QJsonValue& value : entries.toArray()) {
            const QJsonObject item = value.toObject();
            // Subfolders are skipped, which keeps the listing flat.
            if (item.value(QStringLiteral(".tag")).toString() != QLatin1String("file"))
                continue;
            MVRemoteFileEntry entry;
            entry.name = item.value(QStringLiteral("name")).toString();
            entry.id = item.value(QStringLiteral("path_display")).toString();
            entry.modified =
                QDateTime::fromString(item.value(QStringLiteral("server_modified")).toString(), Qt::ISODate);
            // Dropbox sends the size as a JSON number. A double holds whole numbers exactly up to
            // 2^53, far above the file size limit.
            entry.size = qint64(item.value(QStringLiteral("size")).toDouble());
            // Names are joined to the folder path later, where a slash would point into another
            // folder. One such entry fails the whole listing, so no file is left out silently.
            if (entry.name.isEmpty() || entry.name.contains(u'/'))
                return Error::set(error, storeError(BadAnswer, tr("A listed file has no usable name")));
            files->append(entry);
            m_known.insert(entry.name, entry);
        }
        if (!page.value(QStringLiteral("has_more")).toBool())
            return true;
        const QString cursor = page.value(QStringLiteral("cursor")).toString();
        if (cursor.isEmpty())
            return Error::set(error, storeError(BadAnswer, tr("The folder listing has no cursor")));
        // The next page overwrites the current one, whose entries and cursor have been used by
        // now.
        if (!rpc(QStringLiteral("files/list_folder/continue"), {{QStringLiteral("cursor"), cursor}}, &page, error))
            return false;
    }
    return Error::set(error, storeError(BadAnswer, tr("The folder listing does not end")));
}

// No listing is needed beforehand, since the path follows from the name. The argument travels in a
// header, and a 409 is reported as NotFound with the service's summary as the reason.
bool MVDropboxFileStore::download(const QString& name, const QString& localPath, Error* error) {
    MVHttpRequest request;
    request.verb = "POST";
    request.url = dropboxContent(QStringLiteral("files/download"));
    request.headers = {{"Dropbox-API-Arg", apiArg({{QStringLiteral("path"), folderPath() + u'/' + name}})}};
    request.downloadPath = localPath;
    request.maxBytes = MaxFileBytes;
    MVHttpResponse response;
    if (!sendAuthorized(request, &response, error, {409}))
        return false;
    if (response.status == 409)
        return Error::set(error, storeError(NotFound, errorSummary(response.body)));
    return true;
}

bool MVDropboxFileStore::upload(const QString& localPath, const QString& name, UploadMode mode, Error* error) {
    // The size is taken once, for the limit here and for the comparison with the service's answer
    // below.
    const qint64 size = QFile(localPath).size();
    // The limit is 150 << 20, or 157286400 bytes; a file of exactly that size still passes. Larger
    // ones fail before anything is sent.
    if (size > MaxUploadBytes)
        return Error::set(error,
                          storeError(TooLarge, tr("A file of %1 bytes is more than one upload takes").arg(size)));
    MVHttpRequest request;
    request.verb = "POST";
    request.url = dropboxContent(QStringLiteral("files/upload"));
    // With autorename off the service does not store the file under a different name, where the
    // other clients would not look for it. Muting spares the user a notification for each sync
    // file.
    request.headers = {
        {"Content-Type", "application/octet-stream"},
        {"Dropbox-API-Arg",
         apiArg({{QStringLiteral("path"), folderPath() + u'/' + name},
                 {QStringLiteral("mode"), mode == CreateNew ? QStringLiteral("add") : QStringLiteral("overwrite")},
                 {QStringLiteral("autorename"), false},
                 {QStringLiteral("mute"), true}})}};
    request.uploadPath = localPath;
    request.maxBytes = MaxAnswerBytes;
    MVHttpResponse response;
    if (!sendAuthorized(request, &response, error, {409}))
        return false;
    if (response.status == 409)
        return Error::set(error, storeError(Conflict, errorSummary(response.body)));
    QJsonObject metadata;
    if (!parseJSONObject(response, &metadata, error))
        return false;
    // Name and size from the answer must equal what was sent; the content itself is not compared.
    if (metadata.value(QStringLiteral("name")).toString() != name ||
        qint64(metadata.value(QStringLiteral("size")).toDouble()) != size)
        return Error::set(error, storeError(BadAnswer, tr("The stored file does not match what was sent")));
    return true;
}

// Deleting can be repeated: a path that is already missing counts as success, and the local error
// keeps that case out of the caller's error.
bool MVDropboxFileStore::deletePath(const QString& path, Error* error) {
    QJsonObject result;
    Error failed;
    if (rpc(QStringLiteral("files/delete_v2"), {{QStringLiteral("path"), path}}, &result, &failed) ||
        failure(failed) == NotFound)
        return true; // gone, or never there
    return Error::set(error, failed);
}

// The remembered entry goes only after the service has confirmed, so a failed removal leaves
// m_known as it was.
bool MVDropboxFileStore::remove(const QString& name, Error* error) {
    if (!deletePath(folderPath() + u'/' + name, error))
        return false;
    m_known.remove(name);
    return true;
}

// One call deletes the shards folder with everything in it, the sync lock included. A later list()
// finds no folder and reports no files.
bool MVDropboxFileStore::removeAll(Error* error) {
    if (!deletePath(folderPath(), error))
        return false;
    m_known.clear();
    return true;
}

// The email address is preferred and the display name is used when it is empty; with neither, the
// call fails as BadAnswer.
bool MVDropboxFileStore::accountName(QString* name, Error* error) {
    QJsonObject account;
    if (!rpc(QStringLiteral("users/get_current_account"), {}, &account, error))
        return false;
    *name = account.value(QStringLiteral("email")).toString();
    if (name->isEmpty())
        *name = account.value(QStringLiteral("name")).toObject().value(QStringLiteral("display_name")).toString();
    return !name->isEmpty() || Error::set(error, storeError(BadAnswer, tr("The account has no name")));
}

// Google Drive.

MVDriveFileStore::MVDriveFileStore(MVOAuthSession* session)
    : MVRemoteFileStore(session, QStringLiteral("Google Drive")) {}

QString MVDriveFileStore::api() const {
    return MVRemoteSetting(QStringLiteral("MVDriveAPIURLKey"), QStringLiteral("https://www.googleapis.com"));
}

// Returns every copy of a name, unlike list(), and leaves m_known alone. Upload and the remove
// methods rely on this to see duplicates.
bool MVDriveFileStore::listAll(QList<MVRemoteFileEntry>* files, Error* error) {
    files->clear();
    QString pageToken;
    for (int pages = 0; pages < 1000; ++pages) {
        QUrl url(api() + QStringLiteral("/drive/v3/files"));
        QUrlQuery query;
        // Without this parameter Drive searches the user's visible files and not the application
        // data folder.
        query.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
        query.addQueryItem(QStringLiteral("q"), QStringLiteral("trashed = false"));
        // Drive returns just the fields named here. Without nextPageToken among them the loop
        // would stop after the first page.
        query.addQueryItem(QStringLiteral("fields"),
                           QStringLiteral("nextPageToken,files(id,name,mimeType,createdTime,modifiedTime,size)"));
        query.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1000"));
        if (!pageToken.isEmpty())
            query.addQueryItem(QStringLiteral("pageToken"), pageToken);
        url.setQuery(query);
        MVHttpRequest request;
        request.url = url;
        request.maxBytes = MaxAnswerBytes;
        MVHttpResponse response;
        QJsonObject page;
        if (!sendAuthorized(request, &response, error) || !parseJSONObject(response, &page, error))
            return false;
        const QJsonValue list = page.value(QStringLiteral("files"));
        if (!list.isArray())
            return Error::set(error, storeError(BadAnswer, tr("The file list has no files")));
        for (const QJsonValue& value : list.toArray()) {
            const QJsonObject item = value.toObject();
            if (item.value(QStringLiteral("mimeType")).toString() ==
                QLatin1String("application/vnd.google-apps.folder"))
                continue;
            MVRemoteFileEntry entry;
            entry.name = item.value(QStringLiteral("name")).toString();
            entry.id = item.value(QStringLiteral("id")).toString();
            entry.created = QDateTime::fromString(item.value(QStringLiteral("createdTime")).toString(), Qt::ISODate);
            entry.modified = QDateTime::fromString(item.value(QStringLiteral("modifiedTime")).toString(), Qt::ISODate);
            entry.size = item.value(QStringLiteral("size")).toString().toLongLong(); // int64 as a string
            // Later requests address a file by its identifier, so an entry without one could be
            // neither read nor deleted.
            if (entry.name.isEmpty() || entry.id.isEmpty())
                return Error::set(error, storeError(BadAnswer, tr("A listed file has no name or identifier")));
            files->append(entry);
        }
        pageToken = page.value(QStringLiteral("nextPageToken")).toString();
        // Sorting waits for the last page, because copies of one name may lie on different pages.
        if (pageToken.isEmpty()) {
            // Names are not unique on Drive: the oldest copy of a name counts, by creation
            // and then by identifier, the same on every device.
            std::stable_sort(files->begin(), files->end(), [](const MVRemoteFileEntry& a, const MVRemoteFileEntry& b) {
                // Copies made at 10:00 with identifier "b", at 10:00 with "a" and at 09:00 with
                // "z" end up in the order z, a, b.
                return a.created != b.created ? a.created < b.created : a.id < b.id;
            });
            return true;
        }
    }
    return Error::set(error, storeError(BadAnswer, tr("The file list does not end")));
}

// Keeps one entry per name. Since listAll puts the oldest first, the first entry met is the copy
// that counts, and later ones are left out of both the output and m_known.
bool MVDriveFileStore::list(QList<MVRemoteFileEntry>* files, Error* error) {
    QList<MVRemoteFileEntry> all;
    m_known.clear();
    files->clear();
    if (!listAll(&all, error))
        return false;
    for (const MVRemoteFileEntry& entry : all) {
        if (m_known.contains(entry.name))
            continue;
        m_known.insert(entry.name, entry);
        files->append(entry);
    }
    return true;
}

// Uses the identifier remembered from the last listing and lists again only for an unknown name. A
// file deleted and made anew since then has another identifier, so the old one gives NotFound.
bool MVDriveFileStore::download(const QString& name, const QString& localPath, Error* error) {
    if (!m_known.contains(name)) {
        QList<MVRemoteFileEntry> files;
        if (!list(&files, error))
            return false;
        if (!m_known.contains(name))
            return Error::set(error, storeError(NotFound, name));
    }
    MVHttpRequest request;
    // The identifier is percent-encoded so that no character in it can alter the path or the
    // query.
    request.url =
        QUrl(api() + QStringLiteral("/drive/v3/files/") +
             QString::fromLatin1(QUrl::toPercentEncoding(m_known.value(name).id)) + QStringLiteral("?alt=media"));
    request.downloadPath = localPath;
    request.maxBytes = MaxFileBytes;
    MVHttpResponse response;
    return sendAuthorized(request, &response, error);
}

// The folder is listed anew each time, because the choice between updating and creating depends on
// what is there now. This also replaces m_known for the calls that follow.
bool MVDriveFileStore::upload(const QString& localPath, const QString& name, UploadMode mode, Error* error) {
    QFile file(localPath);
    if (file.size() > MaxFileBytes)
        return Error::set(error, storeError(TooLarge, tr("A file of %1 bytes is too large").arg(file.size())));
    // The whole content is held in memory, since a new file is sent in one body together with its
    // metadata.
    if (!file.open(QIODevice::ReadOnly))
        return Error::set(error, storeError(BadAnswer, file.errorString()));
    const QByteArray content = file.readAll();
    file.close();

    QList<MVRemoteFileEntry> files;
    if (!list(&files, error))
        return false;
    const bool exists = m_known.contains(name);
    if (exists && mode == CreateNew)
        return Error::set(error, storeError(Conflict, name));

    MVHttpRequest request;
    request.maxBytes = MaxAnswerBytes;
    // If a name has several copies, the oldest is updated, which is also the one that list() and
    // download() pick.
    if (exists) {
        // A new content for the same file: one update, nothing in between to be seen.
        request.verb = "PATCH";
        request.url = QUrl(api() + QStringLiteral("/upload/drive/v3/files/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(m_known.value(name).id)) +
                           QStringLiteral("?uploadType=media&fields=id,name,size"));
        request.headers = {{"Content-Type", "application/octet-stream"}};
        request.body = content;
    } else {
        const QByteArray boundary = "keyloft-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16);
        // The parent places the file in the application data folder, the same space listAll
        // searches. The JSON part has to precede the content in the multipart body.
        const QJsonObject metadata{{QStringLiteral("name"), name},
                                   {QStringLiteral("parents"), QJsonArray{QStringLiteral("appDataFolder")}}};
        request.verb = "POST";
        request.url = QUrl(api() + QStringLiteral("/upload/drive/v3/files?uploadType=multipart&fields=id,name,size"));
        request.headers = {{"Content-Type", "multipart/related; boundary=" + boundary}};
        request.body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" +
                       QJsonDocument(metadata).toJson(QJsonDocument::Compact) + "\r\n--" + boundary +
                       "\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
    }
    MVHttpResponse response;
    QJsonObject stored;
    if (!sendAuthorized(request, &response, error) || !parseJSONObject(response, &stored, error))
        return false;
    const QString id = stored.value(QStringLiteral("id")).toString();
    // Drive gives the size as a string, and it is compared only when the answer has one. The
    // identifier is required, because the duplicate check below compares it.
    if (id.isEmpty() || stored.value(QStringLiteral("name")).toString() != name ||
        (stored.contains(QStringLiteral("size")) &&
         stored.value(QStringLiteral("size")).toString().toLongLong() != content.size()))
        return Error::set(error, storeError(BadAnswer, tr("The stored file does not match what was sent")));
    // An update keeps the file's identifier and adds no copy, and Replace asks for no exclusive
    // creation, so the check below is for a new CreateNew file only.
    if (exists || mode != CreateNew)
        return true;
    // Drive has no create-if-absent: two devices may both have made the name. The oldest
    // copy wins; a later one is removed again and counts as a conflict.
    if (!listAll(&files, error))
        return false;
    // The list is sorted oldest first, so this finds the winner. If device A made its copy at 100
    // ms and device B at 400 ms, A finds its own identifier and succeeds, while B finds A's,
    // deletes its own copy and reports Conflict.
    const auto first =
        std::find_if(files.cbegin(), files.cend(), [&](const MVRemoteFileEntry& e) { return e.name == name; });
    if (first != files.cend() && first->id != id) {
        // The result is ignored, as the outcome is a conflict either way. A copy left behind still
        // ranks after the older one.
        deleteId(id, nullptr);
        return Error::set(error, storeError(Conflict, name));
    }
    return true;
}

// A 404 is accepted as success: another device may have deleted the file after it was listed.
bool MVDriveFileStore::deleteId(const QString& id, Error* error) {
    MVHttpRequest request;
    request.verb = "DELETE";
    request.url = QUrl(api() + QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
    request.maxBytes = MaxAnswerBytes;
    MVHttpResponse response;
    return sendAuthorized(request, &response, error, {404});
}

// All copies of the name must go. Deleting just the one that list() shows would bring the next
// oldest copy to light.
bool MVDriveFileStore::remove(const QString& name, Error* error) {
    QList<MVRemoteFileEntry> all;
    if (!listAll(&all, error))
        return false;
    for (const MVRemoteFileEntry& entry : all)
        if (entry.name == name && !deleteId(entry.id, error))
            return false;
    m_known.remove(name);
    return true;
}

// Files are deleted one at a time, so a failure can leave some of them behind. m_known then stays
// as it was, and a repeated call goes on with what is left.
bool MVDriveFileStore::removeAll(Error* error) {
    QList<MVRemoteFileEntry> all;
    if (!listAll(&all, error))
        return false;
    for (const MVRemoteFileEntry& entry : all)
        if (!deleteId(entry.id, error))
            return false;
    m_known.clear();
    return true;
}

// Drive requires the fields parameter for this request. The email address comes first, then the
// display name.
bool MVDriveFileStore::accountName(QString* name, Error* error) {
    MVHttpRequest request;
    request.url = QUrl(api() + QStringLiteral("/drive/v3/about?fields=user(displayName,emailAddress)"));
    request.maxBytes = MaxAnswerBytes;
    MVHttpResponse response;
    QJsonObject about;
    if (!sendAuthorized(request, &response, error) || !parseJSONObject(response, &about, error))
        return false;
    const QJsonObject user = about.value(QStringLiteral("user")).toObject();
    *name = user.value(QStringLiteral("emailAddress")).toString();
    if (name->isEmpty())
        *name = user.value(QStringLiteral("displayName")).toString();
    return !name->isEmpty() || Error::set(error, storeError(BadAnswer, tr("The account has no name")));
}
