#pragma once

#include "util/WindowController.h"

#include <QPointer>

class OLOnBoardAnotherDeviceNavigationCoordinatorViewController;

// The "Add a Device" window: the sync key as two QR codes for the other device's camera, made
// anew each time the window is shown. Escape or Done closes it.
class OLOnBoardAnotherDeviceWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLOnBoardAnotherDeviceWindowController(QObject* parent = nullptr);

    OLOnBoardAnotherDeviceNavigationCoordinatorViewController* coordinator() const { return m_coordinator; }
    void showWindow() override;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    QPointer<OLOnBoardAnotherDeviceNavigationCoordinatorViewController> m_coordinator;
    bool m_firstShowing = true;
};
