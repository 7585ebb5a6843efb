#pragma once

#include "platform/foundation/Error.h"
#include "import/structured/OnePuxAccount.h"

#include <QList>
#include <optional>

class JsonObjectReader;

// The root of a 1PUX archive's "export.data" file.
class OnePuxExportData {
public:
    // Reads and decodes the whole file; none and the error (in `error` when given) on failure.
    static std::optional<OnePuxExportData> loadWithFileURL(const QString& path, Error* error = nullptr);
    static OnePuxExportData fromJson(const JsonObjectReader& in);

    const QList<OnePuxAccount>& accounts() const { return m_accounts; }

private:
    OnePuxExportData() = default;

    QList<OnePuxAccount> m_accounts;
};
