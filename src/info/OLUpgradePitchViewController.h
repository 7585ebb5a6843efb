#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>

class KeyloftCloudFeatureViewController;
class QPushButton;

namespace Ui {
class UpgradePitch;
}

// The Keyloft Cloud upgrade sheet: the feature pages, advanced every 4 seconds after each
// page change, and the user's choice as the sheet's return code.
class OLUpgradePitchViewController : public QDialog {
    Q_OBJECT
public:
    enum ReturnCode { Cancel = 0, CreateAccount = 1000, RemindMeLater = 1001, SignIn = 1002 };
    static constexpr int AutoAdvanceMs = 4000;

    explicit OLUpgradePitchViewController(QWidget* parent = nullptr);
    ~OLUpgradePitchViewController() override;

    KeyloftCloudFeatureViewController* featurePageController() const;
    QTimer* autoAdvanceTimer() const { return m_autoAdvanceTimer; }
    QPushButton* button(ReturnCode code) const;
    QPushButton* learnMoreButton() const;

    void autoAdvanceFeaturePage();
    void cancel() { endSheet(Cancel); }
    void remindMeLater() { endSheet(RemindMeLater); }
    void tryKeyloftCloudCreateAccount() { endSheet(CreateAccount); }
    void tryKeyloftCloudSignIn() { endSheet(SignIn); }
    // The service's questions page (the cloud server's /faq.html).
    void learnMore();
    static QUrl learnMoreURL();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override { cancel(); }

private:
    void endSheet(int code);
    void scheduleAutoAdvance();

    std::unique_ptr<Ui::UpgradePitch> m_ui;
    QPointer<QTimer> m_autoAdvanceTimer;
    bool m_visible = false;
};
