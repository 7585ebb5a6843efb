#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

class OLAuthorizationChallengeViewController;

// The password sheet: a window-modal dialog on the window that asked, with the challenge's
// content. The controller lives as long as its sheet.
class OLAuthorizationChallengeWindowController : public QObject {
    Q_OBJECT
public:
    // Makes the sheet on `parentWindow` (not shown yet).
    explicit OLAuthorizationChallengeWindowController(QWidget* parentWindow);
    ~OLAuthorizationChallengeWindowController() override;

    QDialog* window() const { return m_sheet; }
    OLAuthorizationChallengeViewController* contentViewController() const { return m_content; }

    // Opens the sheet; `finished` is emitted with its return code when it ends.
    void beginSheet();
    void endSheet(int returnCode);

signals:
    void finished(int returnCode);

private:
    QPointer<QDialog> m_sheet;
    OLAuthorizationChallengeViewController* m_content = nullptr;
};
