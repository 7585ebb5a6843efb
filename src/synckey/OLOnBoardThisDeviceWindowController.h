#pragma once

#include "OLOnBoardThisDeviceWindowDelegate.h"
#include "WindowController.h"

#include <QUrl>

// The wizard that brings this device into sync: by scanning a code or by importing a sync-key file.
class OLOnBoardThisDeviceWindowController : public WindowController {
    Q_OBJECT
public:
    enum DisplayMode { Normal = 0, ScanCode = 1, ImportFile = 2 };

    explicit OLOnBoardThisDeviceWindowController(QObject* parent = nullptr);

    int windowDisplayMode() const { return m_displayMode; }
    void setWindowDisplayMode(int mode) { m_displayMode = mode; }
    QUrl importFileURL() const { return m_importFileURL; }
    void setImportFileURL(const QUrl& url) { m_importFileURL = url; }
    bool shouldSyncAfter() const { return m_shouldSyncAfter; }
    void setShouldSyncAfter(bool on) { m_shouldSyncAfter = on; }
    OLOnBoardThisDeviceWindowDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLOnBoardThisDeviceWindowDelegate* delegate) { m_delegate = delegate; }

private:
    int m_displayMode = Normal;
    QUrl m_importFileURL;
    bool m_shouldSyncAfter = false;
    OLOnBoardThisDeviceWindowDelegate* m_delegate = nullptr;
};
