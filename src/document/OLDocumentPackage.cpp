/*
 * Reads and writes the document's package folder, and is the one place that spells out the names
 * inside it. Reading takes the document name from the property list and leaves the database alone.
 * Writing first proves that the properties can be serialised, then makes the folder, brings in the
 * database and writes the property list last, so a failure at one step leaves the later ones
 * undone. Failures reach the caller as an Error in this namespace's domain, with the read or write
 * code.
 */
#include "document/OLDocumentPackage.h"

#include "document/OLDocumentTexts.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace OLDocumentPackage {

namespace {
using OLDocumentTexts::tr;

// Copies beside the target first, so a copy that fails halfway leaves the existing target
// untouched. For a target `orlith.db` the data goes to `orlith.db.saving` and is then renamed.
bool copyReplacing(const QString& from, const QString& to) {
    const QString temporary = to + QStringLiteral(".saving");
    // QFile::copy does not overwrite, so a leftover from an interrupted save would make each later
    // copy fail.
    QFile::remove(temporary);
    if (!QFile::copy(from, temporary))
        return false;
    // QFile::rename does not replace an existing file either, so the old target has to go first.
    QFile::remove(to);
    return QFile::rename(temporary, to);
}
} // namespace

QString errorDomain() {
    return KeyloftPaths::applicationIdentifier() + QStringLiteral(".ErrorDomain");
}

QString fileName() {
    return QStringLiteral("keyloft.orlith");
}

QString legacyFileName() {
    return QStringLiteral("orlith.orlith");
}

QString propertiesFileName() {
    return QStringLiteral("Properties");
}

QString databaseFileName() {
    return QStringLiteral("orlith.db");
}

QString documentNameKey() {
    return QStringLiteral("DocumentName");
}

QString databaseFilePath(const QUrl& packageURL) {
    if (packageURL.isEmpty())
        return QString();
    return QDir(packageURL.toLocalFile()).filePath(databaseFileName());
}

bool read(const QString& packagePath, QString* documentName, Error* error) {
    if (!QFileInfo(packagePath).isDir()) {
        qCWarning(lcDocument) << "Archive file is not a package/directory, unable to open.";
        return Error::set(error, Error(errorDomain(), ReadError, tr("Unable to read file"),
                                       tr("Archive file is not a package, unable to open.")));
    }
    const QString propertiesPath = QDir(packagePath).filePath(propertiesFileName());
    if (!QFileInfo::exists(propertiesPath)) {
        qCWarning(lcDocument) << "no properties file in package!";
        return Error::set(error, Error(errorDomain(), ReadError, tr("Unable to read file")));
    }
    Error parseError;
    const QVariant properties = PropertyList::readFile(propertiesPath, &parseError);
    if (!properties.isValid()) {
        qCWarning(lcDocument).noquote() << "unable to read properties xml plist data:" << parseError.toString();
        return Error::set(error, Error(errorDomain(), ReadError, parseError.localizedDescription()));
    }
    // The caller may pass null to test only whether the package is readable. A property list
    // without the name key still succeeds and gives an empty name.
    if (documentName)
        *documentName = properties.toMap().value(documentNameKey()).toString();
    return true;
}

bool write(const QString& packagePath, const QString& documentName, const QString& databasePath, Error* error) {
    const QVariantMap properties{{documentNameKey(), documentName}};
    Error serialiseError;
    // A trial run whose result is thrown away: properties that cannot be serialised fail here,
    // before anything on disk is touched.
    if (PropertyList::write(properties, &serialiseError).isEmpty()) {
        qCWarning(lcDocument).noquote() << "fileWrapperOfType" << fileName() << "outError" << serialiseError.toString();
        return Error::set(error, Error(errorDomain(), WriteError, serialiseError.localizedDescription()));
    }
    const Error saveError(errorDomain(), WriteError, tr("Unable to save document"));
    if (!QDir().mkpath(packagePath) || !QFileInfo(packagePath).isDir())
        return Error::set(error, saveError);

    const QString packagedDatabase = QDir(packagePath).filePath(databaseFileName());
    // An empty path or a missing file is no error: the package is then saved with its properties
    // alone.
    if (!databasePath.isEmpty() && QFileInfo::exists(databasePath)) {
        const QFileInfo database(databasePath);
        Error accessError = saveError;
        accessError.setFailureReason(tr("While saving document, unable to access database file %1").arg(databasePath));
        if (!database.isFile() || !database.isReadable())
            return Error::set(error, accessError);
        // A database already inside the package is left as it is. On a first save the packaged
        // file does not exist, its canonical path is empty, the two differ and the copy is made.
        if (database.canonicalFilePath() != QFileInfo(packagedDatabase).canonicalFilePath() &&
            !copyReplacing(databasePath, packagedDatabase))
            return Error::set(error, accessError);
    }

    const QString propertiesPath = QDir(packagePath).filePath(propertiesFileName());
    Error writeError;
    if (!PropertyList::writeFile(propertiesPath, properties, &writeError)) {
        Error failed = saveError;
        failed.setFailureReason(writeError.localizedDescription());
        return Error::set(error, failed);
    }
    return true;
}

} // namespace OLDocumentPackage
