#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class DesktopNotifier;
class EditWindowController;
class OLTitleBarAccessoryViewController;

// The banners under the main window's title (the cloud sign-in, the getting started tutorials)
// and the desktop notice that goes with the sign-in banner. Owned by the window controller.
class EditWindowBanners {
    Q_DECLARE_TR_FUNCTIONS(EditWindowController)
public:
    explicit EditWindowBanners(EditWindowController& window);
    ~EditWindowBanners();

    OLTitleBarAccessoryViewController* titleBarAccessoryViewController() const { return m_titleBarAccessory.get(); }
    void presentKeyloftCloudAuthTitleBarAccessoryViewController();
    void dismissKeyloftCloudTitleBarAccessoryViewController();
    void presentGettingStartedLinkTitleBarAccessory();
    void clickedOpenGettingStarted();
    void dismissGettingStartedBanner();
    void setNotifier(DesktopNotifier* notifier);
    void didReceiveNotificationResponse(const QString& identifier, const QString& action);

private:
    void presentTitleBarAccessory(unsigned type, const QString& text, const QString& firstTitle,
                                  std::function<void()> first, std::function<void()> dismiss);
    void dismissTitleBarAccessory(unsigned type);
    void postPasswordRequiredNotification();

    EditWindowController& m_window;
    std::unique_ptr<OLTitleBarAccessoryViewController> m_titleBarAccessory;
    DesktopNotifier* m_notifier = nullptr;
};
