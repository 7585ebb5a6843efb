#include "StructuredExportFile.h"

#include "JsonParser.h"
#include <QCoreApplication>
#include <QFile>

namespace StructuredExportFile {

std::optional<JsonValue> readRoot(const QString& path, Error* error) {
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
    JsonParser::Failure failure;
    JsonValue root = JsonParser::parse(bytes, &failure);
    bytes.clear();
    if (root.isUndefined()) {
        Error::set(error, JsonDecodingFailure(JsonDecodingErrorCode::dataCorrupted, QString(),
                                              QCoreApplication::translate(
                                                  "JsonDecoding", "The file is not valid JSON: %1 at offset %2.")
                                                  .arg(failure.message)
                                                  .arg(failure.offset))
                              .error());
        return std::nullopt;
    }
    return root;
}

Error tooLargeError() {
    return JsonDecodingFailure(JsonDecodingErrorCode::dataCorrupted, QString(),
                               QCoreApplication::translate("JsonDecoding", "The file is too large to be read."))
        .error();
}

} // namespace StructuredExportFile
