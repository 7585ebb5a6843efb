#include "info/OLAboutViewController.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "info/OLPostLoginPromptChain.h"
#include "ui_About.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>

OLAboutViewController::OLAboutViewController(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::About>()) {
    m_ui->setupUi(this);
    connect(m_ui->showCreditsButton, &QPushButton::clicked, this, [this] { showAcknowledgments(); });
    // This must follow setupUi(), which creates the labels it writes to.
    viewDidLoad();
}

// Defined here, where ui_About.h makes Ui::About complete; the unique_ptr could not delete the
// forward-declared type from the header.
OLAboutViewController::~OLAboutViewController() = default;

QLabel* OLAboutViewController::nameField() const {
    return m_ui->nameField;
}
QLabel* OLAboutViewController::versionField() const {
    return m_ui->versionField;
}
QLabel* OLAboutViewController::distributionField() const {
    return m_ui->distributionField;
}
QLabel* OLAboutViewController::copyrightField() const {
    return m_ui->copyrightField;
}
QPushButton* OLAboutViewController::showCreditsButton() const {
    return m_ui->showCreditsButton;
}
QFrame* OLAboutViewController::backgroundBox() const {
    return m_ui->backgroundBox;
}

QString OLAboutViewController::versionText(const QString& version, const QString& build) {
    if (version.isEmpty())
        return {};
    // The two-argument arg() replaces both places in one pass, so a "%2" inside the version text
    // would not be taken for a placeholder.
    return build.isEmpty() ? tr("Version %1").arg(version) : tr("Version %1 (%2)").arg(version, build);
}

QString OLAboutViewController::buildVariantName(unsigned variant) {
    switch (variant) {
    case 1:
        return tr("Direct Download");
    case 2:
        return tr("Mac App Store");
    case 3:
        return tr("Beta Build");
    case 4:
        return tr("Localizations Build");
    case 5:
        return tr("Enterprise Build");
    case 6:
        return tr("Developer Build");
    // Numbers outside 1 to 6, such as 0 or 7, end here.
    default:
        return tr("Custom Build");
    }
}

QString OLAboutViewController::copyright() {
    return tr("Copyright © 2026 The Keyloft developers. All rights reserved.");
}

void OLAboutViewController::viewDidLoad() {
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        m_ui->nameField->setText(name);
    m_ui->copyrightField->setText(copyright());
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(KEYLOFT_VERSION)
                                                                             : QCoreApplication::applicationVersion();
    const QString text = versionText(version, QString::number(OLPostLoginPromptChain::currentBuildNumber()));
    if (!text.isEmpty())
        m_ui->versionField->setText(text);
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // Without an application delegate the variant is taken as 1, "Direct Download".
    m_ui->distributionField->setText(buildVariantName(app ? app->buildVariant() : 1));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        m_ui->iconView->setPixmap(icon.pixmap(96, 96));
}

void OLAboutViewController::keyPressEvent(QKeyEvent* event) {
    // Escape and Ctrl+W close the window.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))) {
        // The window controller owns this widget through a unique_ptr, so closing must only hide
        // it; Qt::WA_DeleteOnClose would lead to a second deletion.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OLAboutViewController::showAcknowledgments() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLCreditsURLKey"));
}

OLAboutWindowController& OLAboutWindowController::defaultWindowController() {
    // Kept for the whole run; its window goes with the application.
    static auto* controller = new OLAboutWindowController;
    return *controller;
}

OLAboutViewController* OLAboutWindowController::contentViewController() {
    if (!m_content) {
        m_content = std::make_unique<OLAboutViewController>();
        m_content->setObjectName(QStringLiteral("About"));
        // The controller is not a QObject, so it borrows the content class's tr() and with it that
        // translation context.
        m_content->setWindowTitle(OLAboutViewController::tr("About Keyloft"));
        m_content->setWindowFlag(Qt::Dialog);
        // The size is taken after the constructor has filled the labels, so the hint counts their
        // text. A hint of 280x200 becomes 320x200, while 400x200 stays as it is.
        m_content->setFixedSize(m_content->sizeHint().expandedTo(QSize(320, 0)));
    }
    return m_content.get();
}

QWidget* OLAboutWindowController::window() {
    return contentViewController();
}

void OLAboutWindowController::showWindow() {
    QWidget* w = window();
    // show() alone does not bring an already open window forward, so it is also raised and
    // activated.
    w->show();
    w->raise();
    w->activateWindow();
}
