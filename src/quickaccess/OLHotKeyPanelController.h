#pragma once

#include "OLHotKeyPanelControllerDelegate.h"
#include "WindowController.h"

// The quick-access panel that the helper agent's hot key brings up.
class OLHotKeyPanelController : public WindowController {
    Q_OBJECT
public:
    // The level of pop-up menus: above ordinary windows.
    static constexpr int PopUpMenuWindowLevel = 101;

    explicit OLHotKeyPanelController(QObject* parent = nullptr);

    OLHotKeyPanelControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLHotKeyPanelControllerDelegate* delegate) { m_delegate = delegate; }

    // The panel was already shown for the current activation; the panel clears it when it goes away.
    bool showWindowCalled() const { return m_showWindowCalled; }
    void setShowWindowCalled(bool called) { m_showWindowCalled = called; }

    int windowLevel() const { return m_windowLevel; }
    void setWindowLevel(int level);

    void close() override;

private:
    OLHotKeyPanelControllerDelegate* m_delegate = nullptr;
    bool m_showWindowCalled = false;
    int m_windowLevel = 0;
};
