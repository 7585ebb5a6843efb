#include "controls/OLTitleBarAccessoryViewController.h"

#include "controls/OLTitleBarAccessoryView.h"
#include "ui_OLTitleBarAccessoryViewController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPropertyAnimation>

OLTitleBarAccessoryViewController::~OLTitleBarAccessoryViewController() {
    // The view lives in the window; it goes with its banner.
    delete m_view.data();
}

std::unique_ptr<OLTitleBarAccessoryViewController>
OLTitleBarAccessoryViewController::titleBarWithLabelText(const QString& text, unsigned type,
                                                         const QList<QAbstractButton*>& buttons) {
    std::unique_ptr<OLTitleBarAccessoryViewController> controller(new OLTitleBarAccessoryViewController);
    controller->m_labelTextToSet = text;
    controller->m_type = type;
    controller->m_buttons = buttons;
    return controller;
}

OLTitleBarAccessoryView* OLTitleBarAccessoryViewController::view() {
    if (!m_view) {
        m_ui = std::make_unique<Ui::OLTitleBarAccessoryViewController>();
        m_view = new OLTitleBarAccessoryView;
        m_ui->setupUi(m_view);
        viewDidLoad();
    }
    return m_view;
}

QLabel* OLTitleBarAccessoryViewController::titleBarLabel() {
    view();
    return m_ui->titleBarLabel;
}

QWidget* OLTitleBarAccessoryViewController::buttonStackView() {
    view();
    return m_ui->buttonStackView;
}

void OLTitleBarAccessoryViewController::viewDidLoad() {
    m_ui->titleBarLabel->setText(m_labelTextToSet);
    auto* stack = static_cast<QHBoxLayout*>(m_ui->buttonStackView->layout());
    for (QAbstractButton* button : m_buttons)
        stack->addWidget(button);
}

void OLTitleBarAccessoryViewController::setShownAnimated(bool shown, int durationMs) {
    OLTitleBarAccessoryView* banner = view();
    const int full = banner->sizeHint().height();
    if (durationMs <= 0) {
        banner->setMaximumHeight(QWIDGETSIZE_MAX);
        banner->setVisible(shown);
        return;
    }
    auto* animation = new QPropertyAnimation(banner, "maximumHeight", banner);
    animation->setDuration(durationMs);
    animation->setStartValue(shown ? 0 : banner->height());
    animation->setEndValue(shown ? full : 0);
    connect(animation, &QPropertyAnimation::finished, banner, [banner, shown] {
        banner->setMaximumHeight(QWIDGETSIZE_MAX);
        banner->setVisible(shown);
    });
    if (shown) {
        banner->setMaximumHeight(0);
        banner->show();
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
