#pragma once

#include "util/WindowController.h"

#include <QPointer>

class OLLockingWindowDelegate;

// The base of auxiliary windows that close when the application locks: once its window has
// loaded, the controller closes it on OLApplicationWillLockNotification, as if its close button
// were pressed, and tells the delegate before any close.
class OLLockingWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLLockingWindowController(const QString& windowNibName = QString(), QObject* parent = nullptr);
    ~OLLockingWindowController() override;

    // Not owned; cleared by the owner when it goes first.
    OLLockingWindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLLockingWindowDelegate* delegate) { m_delegate = delegate; }

    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose();

protected:
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OLLockingWindowDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_watchedWindow;
};
