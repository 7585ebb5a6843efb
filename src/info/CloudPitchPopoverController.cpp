/*
 * Shows a popover for the cloud offer on a schedule kept in the user defaults. The static entry
 * point compares the stored date with the clock, moves the date on, then creates the popover and
 * places it above the status button. Either button closes the popover, which then deletes itself.
 */
#include "info/CloudPitchPopoverController.h"

#include "platform/foundation/Clock.h"
#include "info/OLUpgradePitchViewController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_CloudPitchPopover.h"

#include <QDateTime>

CloudPitchPopoverController::CloudPitchPopoverController(QWidget* parent)
    : QFrame(parent, Qt::Popup), m_ui(std::make_unique<Ui::CloudPitchPopover>()) {
    m_ui->setupUi(this);
    // The popover is created with new and frees itself when closed, so a caller must not use the
    // returned pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->learnMoreButton, &QPushButton::clicked, this, [this] {
        // Falls back to the bundled URL when the pitch has no valid one of its own.
        const QUrl url = OLUpgradePitchViewController::learnMoreURL();
        MVBundledURLHandler::sharedHandler().openURL(
            url.isValid()
                ? url
                : MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLKeyloftCloudLearnMoreURLKey")));
        close();
    });
}

// Defined here because unique_ptr needs the complete Ui::CloudPitchPopover to delete it, and the
// header only declares that class.
CloudPitchPopoverController::~CloudPitchPopoverController() = default;

QPushButton* CloudPitchPopoverController::learnMoreButton() const {
    return m_ui->learnMoreButton;
}

QPushButton* CloudPitchPopoverController::closeButton() const {
    return m_ui->closeButton;
}

CloudPitchPopoverController*
CloudPitchPopoverController::showKeyloftCloudPitchPopover(QWidget* statusButton, UserDefaults* defaults, Clock* clock) {
    UserDefaults& settings = defaults ? *defaults : UserDefaults::standard();
    const QDateTime now = (clock ? *clock : Clock::shared()).currentDateTime();
    QDateTime displayDate = settings.value(displayDateKey()).toDateTime();
    if (!displayDate.isValid()) {
        settings.setValue(displayDateKey(), now);
        displayDate = now;
    }
    // Strictly earlier, so the first call, which has just set displayDate to now, stops here. With
    // day 0 stored and a call on day 40, the date moves to day 30; the next call shows the popover
    // again and moves it to day 60.
    if (!(displayDate < now))
        return nullptr;
    // Counted from the stored date, so a long pause brings the next one sooner.
    settings.setValue(displayDateKey(), displayDate.addSecs(IntervalSeconds));
    auto* popover = new CloudPitchPopoverController(statusButton ? statusButton->window() : nullptr);
    popover->showRelativeTo(statusButton);
    return popover;
}

void CloudPitchPopoverController::showRelativeTo(QWidget* anchor) {
    // Sizes the popover first, since the placement uses its width and height. An anchor 40 wide at
    // x 500 has its centre at 520, so a popover 300 wide starts at 370, with its bottom edge 4
    // pixels above the anchor.
    adjustSize();
    if (anchor) {
        const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
        move(top.x() - width() / 2, top.y() - height() - 4);
    }
    show();
    m_ui->learnMoreButton->setFocus(Qt::PopupFocusReason);
}
