#include "StructuredExportFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace StructuredExportFile {

std::optional<QJsonValue> readRoot(const QString& path, Error* error) {
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Error::set(error, Error(FileReadingErrorDomain, int(file.error()),
                                QCoreApplication::translate("JsonDecoding", "The file could not be read."),
                                file.errorString(), QVariantMap{{QStringLiteral("path"), path}}));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Error::set(error,
                   JsonDecodingFailure(JsonDecodingErrorCode::dataCorrupted, QString(),
                                       QCoreApplication::translate("JsonDecoding", "The file is not valid JSON: %1 "
                                                                                   "at offset %2.")
                                           .arg(parseError.errorString())
                                           .arg(parseError.offset))
                       .error());
        return std::nullopt;
    }
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

Error tooLargeError() {
    return JsonDecodingFailure(JsonDecodingErrorCode::dataCorrupted, QString(),
                               QCoreApplication::translate("JsonDecoding", "The file is too large to be read."))
        .error();
}

} // namespace StructuredExportFile
