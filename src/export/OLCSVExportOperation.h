#pragma once

#include "export/OLExportOperation.h"

// Writes the entries as our own CSV: Keyloft CSV (several values of one label escaped and
// joined with "|") or plain CSV (joined with line feeds). Runs on an operation queue's
// thread; its delegate messages are posted to the main thread.
class OLCSVExportOperation : public OLExportOperation {
    Q_DECLARE_TR_FUNCTIONS(OLCSVExportOperation)
public:
    static constexpr int PlainCSVStatisticsAction = 82;
    static constexpr int KeyloftCSVStatisticsAction = 83;

    using OLExportOperation::OLExportOperation;

    bool orlithCSV() const { return m_orlithCSV; }
    void setOrlithCSV(bool on) { m_orlithCSV = on; }

    void main() override;

private:
    void writeFile();

    bool m_orlithCSV = false;
};
