#pragma once

#include "export/OLExportOperation.h"

class ExportFile;

// Writes the entries as text for a person to read: per entry a separator line, its name and
// category, one "label: value" line per field and an empty line. Runs on an operation
// queue's thread; its delegate messages are posted to the main thread.
class OLPlainTextExportOperation : public OLExportOperation {
    Q_DECLARE_TR_FUNCTIONS(OLPlainTextExportOperation)
public:
    static constexpr int StatisticsAction = 84;
    static inline const QString SeparatorLine = QStringLiteral("----------------------------------------\n");

    using OLExportOperation::OLExportOperation;

    void main() override;

    // The block of one entry, as written.
    static QString block(const Record& entry);

private:
    void exportFailedWithMessage(const QString& message);
};
