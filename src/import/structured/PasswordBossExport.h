#pragma once

#include "platform/foundation/Error.h"
#include "import/structured/PasswordBossFolder.h"
#include "import/structured/PasswordBossItem.h"

#include <QList>
#include <optional>

class JsonObjectReader;

// The root of a Password Boss JSON export: its folders and items in file order.
class PasswordBossExport {
public:
    // Reads and decodes the whole file; none and the error (in `error` when given) on failure.
    static std::optional<PasswordBossExport> loadExportFromFile(const QString& path, Error* error = nullptr);
    static PasswordBossExport fromJson(const JsonObjectReader& in);

    const std::optional<QList<PasswordBossFolder>>& folders() const { return m_folders; }
    const std::optional<QList<PasswordBossItem>>& items() const { return m_items; }

private:
    PasswordBossExport() = default;

    std::optional<QList<PasswordBossFolder>> m_folders;
    std::optional<QList<PasswordBossItem>> m_items;
};
