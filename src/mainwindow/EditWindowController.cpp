#include "EditWindowController.h"

#include "Logging.h"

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
    m_screens->addWidget(m_unlockView);
    m_screens->addWidget(m_setupView);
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

void EditWindowController::showCurrentScreen() {
    m_screens->setCurrentWidget(m_setupNewDatabase ? m_setupView : m_unlockView);
    qCInfo(lcMainWindow).noquote() << "Main window shows the"
                                   << (m_setupNewDatabase ? "setup view" : "unlock view");
}
