#pragma once

#include "platform/foundation/Error.h"
#include "import/structured/JsonDecodingError.h"
#include "import/structured/JsonObjectReader.h"

#include <new>
#include <optional>

// The loading of one structured export: the file is read whole, parsed as one JSON document
// and decoded into the model T (T::fromJson of the root object). Either the whole model comes
// back, or none and the error that stopped it.
namespace StructuredExportFile {

// The largest file that is read: a structured export is parsed whole, and its model takes
// several times the file's size in memory. Real exports stay far below it.
constexpr qint64 MaximumFileSize = qint64(64) * 1024 * 1024;
// The code of the FileReadingErrorDomain error of a larger file.
constexpr int FileTooLargeCode = 100;

// The root value of the file, or none with a FileReadingErrorDomain or JSONDecodingErrorDomain
// error. A file larger than MaximumFileSize is refused before it is read.
std::optional<JsonValue> readRoot(const QString& path, Error* error);
Error tooLargeError();

template <class T> std::optional<T> load(const QString& path, Error* error) {
    try {
        const std::optional<JsonValue> root = readRoot(path, error);
        if (!root)
            return std::nullopt;
        return JsonValueReader(*root).record<T>();
    } catch (const JsonDecodingFailure& failure) {
        Error::set(error, failure.error());
    } catch (const std::bad_alloc&) {
        Error::set(error, tooLargeError());
    }
    return std::nullopt;
}

} // namespace StructuredExportFile
