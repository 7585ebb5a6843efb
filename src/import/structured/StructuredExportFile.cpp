/*
 * Reads an export file and parses it into a JSON root value for the load template, which then
 * decodes the model. The checks run in order: size, file error, JSON syntax; the first that fails
 * fills `error` and ends the read with none.
 */
#include "import/structured/StructuredExportFile.h"

#include "import/structured/JsonParser.h"
#include <QCoreApplication>
#include <QFile>

namespace StructuredExportFile {

std::optional<JsonValue> readRoot(const QString& path, Error* error) {
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // Tested before readAll, so an oversized file is not brought into memory. The size in the
        // message is rounded up: one byte over 64 MB is reported as 65 MB, not as 64, which would
        // seem to be within the limit.
        if (file.size() > MaximumFileSize) {
            Error::set(error, Error(FileReadingErrorDomain, FileTooLargeCode,
                                    QCoreApplication::translate("JsonDecoding", "The file is too large to import."),
                                    QCoreApplication::translate(
                                        "JsonDecoding", "The file holds %1 MB; exports of up to %2 MB can be imported.")
                                        .arg((file.size() + 1024 * 1024 - 1) / (1024 * 1024))
                                        .arg(MaximumFileSize / (1024 * 1024)),
                                    QVariantMap{{QStringLiteral("path"), path}}));
            return std::nullopt;
        }
        bytes = file.readAll();
    }
    // Covers a failed open as well as a failed read: a file that did not open skips the block
    // above and arrives here with its error set.
    if (file.error() != QFileDevice::NoError) {
        Error::set(error, Error(FileReadingErrorDomain, int(file.error()),
                                QCoreApplication::translate("JsonDecoding", "The file could not be read."),
                                file.errorString(), QVariantMap{{QStringLiteral("path"), path}}));
        return std::nullopt;
    }
    JsonParser::Failure failure;
    JsonValue root = JsonParser::parse(bytes, &failure);
    // Frees the raw text once it is parsed, so it does not sit in memory next to the value tree
    // while the model is built.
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

// Reports memory running out while parsing or decoding; load calls it when it catches
// std::bad_alloc.
Error tooLargeError() {
    return JsonDecodingFailure(JsonDecodingErrorCode::dataCorrupted, QString(),
                               QCoreApplication::translate("JsonDecoding", "The file is too large to be read."))
        .error();
}

} // namespace StructuredExportFile
