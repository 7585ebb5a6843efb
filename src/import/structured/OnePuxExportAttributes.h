#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// The root of a 1PUX archive's "export.attributes" file: the format version of the export.
class OnePuxExportAttributes {
public:
    // The version the importer is written for; others are imported the same way.
    static constexpr qint64 SupportedVersion = 3;

    // Reads and decodes the whole file; none and the error (in `error` when given) on failure.
    static std::optional<OnePuxExportAttributes> loadWithFileURL(const QString& path, Error* error = nullptr);
    static OnePuxExportAttributes fromJson(const JsonObjectReader& in);

    qint64 version() const { return m_version; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<qint64>& createdAt() const { return m_createdAt; }
    // "timestamp", or -1 when absent.
    qint64 createdAtValue() const { return m_createdAt.value_or(-1); }

private:
    OnePuxExportAttributes() = default;

    qint64 m_version = 0;
    std::optional<QString> m_title;
    std::optional<qint64> m_createdAt;
};
