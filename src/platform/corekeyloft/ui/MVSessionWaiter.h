#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MVSession;
class QProgressDialog;
class QWidget;

// Runs a block once no session is ending. When one is, a window-modal waiting sheet
// naming the action covers the window until the end, and the block runs after it.
class MVSessionWaiter : public QObject {
    Q_OBJECT
public:
    // `session` null: the shared session. The block runs on the GUI thread.
    static void waitWithWindow(QWidget* window, const QString& actionName,
                               std::function<void()> finishedEndingSessionBlock, MVSession* session = nullptr);
    // Closes a shown waiting sheet without running its block.
    static void closeWaitingSheetAndClearFinishEndingSessionBlock();
    // The waiting sheet that is shown, if any (for tests).
    static QProgressDialog* waitingSheet();

private:
    MVSessionWaiter(QWidget* window, const QString& actionName, std::function<void()> block, MVSession* session);
    void finish(bool runBlock);

    std::function<void()> m_block;
    QPointer<QProgressDialog> m_sheet;
};
