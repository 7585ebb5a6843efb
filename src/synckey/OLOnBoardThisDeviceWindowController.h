/*
 * Declares the controller that carries a caller's options into the set-up wizard and reports when
 * its window closes. A caller sets mode, file, sync choice and delegate before the window loads;
 * the protected overrides then build the window, fill it and watch for its closing. Changing pages
 * is left to the coordinator inside the window.
 */
#pragma once

#include "synckey/OLOnBoardThisDeviceWindowDelegate.h"
#include "util/WindowController.h"

#include <QPointer>
#include <QUrl>

#include "synckey/OLSyncKeyCoordinators.h"

// The wizard that gives this device its sync key: a new one, or the key of another device.
class OLOnBoardThisDeviceWindowController : public WindowController {
    Q_OBJECT
public:
    enum DisplayMode { Normal = 0, ScanCode = 1, ImportFile = 2 };
    static constexpr int DelegateDelayMilliseconds = 250;

    explicit OLOnBoardThisDeviceWindowController(QObject* parent = nullptr);

    int windowDisplayMode() const { return m_displayMode; }
    // windowDidLoad reads the mode once; a later change leaves the open window as it is.
    void setWindowDisplayMode(int mode) { m_displayMode = mode; }
    QUrl importFileURL() const { return m_importFileURL; }
    void setImportFileURL(const QUrl& url) { m_importFileURL = url; }
    bool shouldSyncAfter() const { return m_shouldSyncAfter; }
    void setShouldSyncAfter(bool on) { m_shouldSyncAfter = on; }
    OLOnBoardThisDeviceWindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLOnBoardThisDeviceWindowDelegate* delegate) { m_delegate = delegate; }

    OLOnBoardThisDeviceNavigationCoordinatorViewController* coordinator() const { return m_coordinator; }
    // The title the window shows: the coordinator's title.
    QString windowTitleForDocumentDisplayName(const QString& displayName) const;
    void completedOnBoardingThisDevice();

    static OLOnBoardThisDeviceWindowController* controllerForWindow(QWidget* window);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareForFileImport();

    int m_displayMode = Normal;
    QUrl m_importFileURL;
    bool m_shouldSyncAfter = false;
    // Not owned. It is called about 250 ms after the window closes, so it must live that long or
    // be reset with setDelegate(nullptr).
    OLOnBoardThisDeviceWindowDelegate* m_delegate = nullptr;
    // Belongs to the window, so this pointer turns null by itself when the window is destroyed.
    QPointer<OLOnBoardThisDeviceNavigationCoordinatorViewController> m_coordinator;
};
