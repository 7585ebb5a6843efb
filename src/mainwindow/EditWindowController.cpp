#include "EditWindowController.h"

#include "ApplicationDelegate.h"
#include "Logging.h"
#include "MVSession.h"

#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>

namespace {
QWidget* makePlaceholder(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

EditWindowController::EditWindowController(QObject* parent)
    : WindowController(QStringLiteral("EditWindowController"), parent) {}

EditWindowController::~EditWindowController() = default;

QMainWindow* EditWindowController::mainWindow() {
    return static_cast<QMainWindow*>(window());
}

std::unique_ptr<QWidget> EditWindowController::loadWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->resize(960, 640);
    m_screens = new QStackedWidget(window.get());
    m_unlockView = makePlaceholder(QStringLiteral("unlockView"), tr("Enter your master password to unlock Keyloft."),
                                   m_screens);
    m_setupView = makePlaceholder(QStringLiteral("setupView"),
                                  tr("Welcome to Keyloft! Choose a master password to create your database."),
                                  m_screens);
    m_contentView = makePlaceholder(QStringLiteral("contentView"), QString(), m_screens);
    m_screens->addWidget(m_unlockView);
    m_screens->addWidget(m_setupView);
    m_screens->addWidget(m_contentView);
    window->setCentralWidget(m_screens);
    return window;
}

void EditWindowController::windowDidLoad() {
    showCurrentScreen();
}

void EditWindowController::setSetupNewDatabase(bool on) {
    m_setupNewDatabase = on;
    if (m_screens)
        showCurrentScreen();
}

QWidget* EditWindowController::currentView() const {
    return m_screens ? m_screens->currentWidget() : nullptr;
}

EditWindowController::Screen EditWindowController::currentScreen() const {
    if (m_setupNewDatabase)
        return Screen::Setup;
    return m_showingContent ? Screen::Content : Screen::Unlock;
}

void EditWindowController::showCurrentScreen() {
    const Screen screen = currentScreen();
    QWidget* view = screen == Screen::Setup ? m_setupView : screen == Screen::Content ? m_contentView : m_unlockView;
    m_screens->setCurrentWidget(view);
    static const char* const names[] = {"unlock view", "setup view", "content view"};
    qCInfo(lcMainWindow).noquote() << "Main window shows the" << names[int(screen)];
}

void EditWindowController::replaceView(QWidget*& slot, QWidget* view) {
    window();
    if (!view || view == slot)
        return;
    const int index = m_screens->indexOf(slot);
    m_screens->insertWidget(index, view);
    m_screens->removeWidget(slot);
    slot->deleteLater();
    slot = view;
    showCurrentScreen();
}

void EditWindowController::setSetupView(QWidget* view) {
    replaceView(m_setupView, view);
}

void EditWindowController::setUnlockView(QWidget* view) {
    replaceView(m_unlockView, view);
}

void EditWindowController::setContentView(QWidget* view) {
    replaceView(m_contentView, view);
}

void EditWindowController::showContentView() {
    window();
    m_showingContent = true;
    showCurrentScreen();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
}

void EditWindowController::showLoginView() {
    window();
    m_showingContent = false;
    showCurrentScreen();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(true);
}

void EditWindowController::showSetupView() {
    setSetupNewDatabase(true);
}

void EditWindowController::setupFinished() {
    m_setupNewDatabase = false;
    showContentView();
    if (m_loginDelegate)
        m_loginDelegate->setupComplete(this);
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    MVSession::sharedSession().endSession();
}
