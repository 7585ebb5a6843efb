#pragma once

#include <QFrame>

#include <memory>

class Clock;
class QPushButton;
class UserDefaults;
namespace Ui {
class CloudPitchPopover;
}

// A popover at the main window's cloud status button that tells of Keyloft Cloud, shown after a
// finished sync on a 30-day schedule. It closes when the user clicks elsewhere.
class CloudPitchPopoverController : public QFrame {
    Q_OBJECT
public:
    static QString displayDateKey() { return QStringLiteral("cloudPitchDisplayDate"); }
    static constexpr qint64 IntervalSeconds = 2592000; // 30 days

    explicit CloudPitchPopoverController(QWidget* parent = nullptr);
    ~CloudPitchPopoverController() override;

    QPushButton* learnMoreButton() const;
    QPushButton* closeButton() const;

    // The schedule: the first call stores now and shows nothing; a later call shows the
    // popover once the stored date has passed and moves the date on by 30 days. Answers the
    // popover shown, or null. `statusButton` is the button it points at.
    static CloudPitchPopoverController*
    showKeyloftCloudPitchPopover(QWidget* statusButton, UserDefaults* defaults = nullptr, Clock* clock = nullptr);
    // Shows the popover above `anchor`.
    void showRelativeTo(QWidget* anchor);

private:
    std::unique_ptr<Ui::CloudPitchPopover> m_ui;
};
