// The main window's screens: which of the set-up, unlock and content views is on show, and the
// swap of the document's views for the placeholders.

#include "mainwindow/EditWindowScreens.h"

#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowSync.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/Logging.h"
#include "util/ApplicationDelegate.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QWidget* makePlaceholder(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

EditWindowScreens::EditWindowScreens(EditWindowController& window) : m_window(window) {}

// Must run before the first showCurrentScreen() or replaceView(), which use m_stack without a null
// check. The unlock view goes in first because a QStackedWidget shows the first page it is given,
// and that matches currentScreen() while both flags are still false.
QWidget* EditWindowScreens::build(QWidget* window) {
    m_stack = new QStackedWidget(window);
    m_unlockView =
        makePlaceholder(QStringLiteral("unlockView"), tr("Enter your master password to unlock Keyloft."), m_stack);
    m_setupView = makePlaceholder(QStringLiteral("setupView"),
                                  tr("Welcome to Keyloft! Choose a master password to create your database."), m_stack);
    m_contentView = makePlaceholder(QStringLiteral("contentView"), QString(), m_stack);
    m_stack->addWidget(m_unlockView);
    m_stack->addWidget(m_setupView);
    m_stack->addWidget(m_contentView);
    // A banner, when one is shown, sits above the screens.
    auto* central = new QWidget(window);
    m_bannerSlot = new QVBoxLayout(central);
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    m_bannerSlot->setSpacing(0);
    m_bannerSlot->addWidget(m_stack, 1);
    return central;
}

// Before build() only the flag is kept, and the stack follows at the next showCurrentScreen().
void EditWindowScreens::setSetupNewDatabase(bool on) {
    m_setupNewDatabase = on;
    if (m_stack)
        showCurrentScreen();
}

QWidget* EditWindowScreens::currentView() const {
    return m_stack ? m_stack->currentWidget() : nullptr;
}

EditWindowScreens::Screen EditWindowScreens::currentScreen() const {
    // Set-up outranks the unlocked state, so showContentView() alone cannot leave the set-up
    // screen; setupFinished() has to clear the flag first.
    if (m_setupNewDatabase)
        return Screen::Setup;
    return m_showingContent ? Screen::Content : Screen::Unlock;
}

void EditWindowScreens::showCurrentScreen() {
    const Screen screen = currentScreen();
    QWidget* view = screen == Screen::Setup ? m_setupView : screen == Screen::Content ? m_contentView : m_unlockView;
    m_stack->setCurrentWidget(view);
    // Indexed by Screen, so the order must match the enumerators: Unlock is 0, Setup is 1, Content
    // is 2.
    static const char* const names[] = {"unlock view", "setup view", "content view"};
    qCInfo(lcMainWindow).noquote() << "Main window shows the" << names[int(screen)];
}

// `slot` refers to the member itself, so the new view is what later calls see. A null view or the
// one already in place changes nothing.
void EditWindowScreens::replaceView(QWidget*& slot, QWidget* view) {
    // The result is dropped: the call is made for its effect, ahead of the use of m_stack, which
    // is null until build() has run.
    m_window.window();
    if (!view || view == slot)
        return;
    // The new view takes over the old one's index. removeWidget() only takes the old page out of
    // the stack, so it still has to be deleted, and deleteLater() lets a handler still running in
    // that view return first.
    const int index = m_stack->indexOf(slot);
    m_stack->insertWidget(index, view);
    m_stack->removeWidget(slot);
    slot->deleteLater();
    slot = view;
    showCurrentScreen();
}

void EditWindowScreens::setSetupView(QWidget* view) {
    replaceView(m_setupView, view);
}

void EditWindowScreens::setUnlockView(QWidget* view) {
    replaceView(m_unlockView, view);
}

void EditWindowScreens::setContentView(QWidget* view) {
    replaceView(m_contentView, view);
}

void EditWindowScreens::setShowingContent(bool on) {
    m_window.window();
    m_showingContent = on;
    showCurrentScreen();
    // The application learns the lock state before the toolbar is validated, because
    // EditWindowStateReader prefers the application's answer to the screen's.
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(!on);
    m_window.validateToolbar();
}

void EditWindowScreens::showContentView() {
    setShowingContent(true);
}

void EditWindowScreens::showLoginView() {
    setShowingContent(false);
}

void EditWindowScreens::setupFinished() {
    // Cleared before showContentView(), since currentScreen() would otherwise still answer Setup.
    m_setupNewDatabase = false;
    showContentView();
    if (LoginDelegate* delegate = m_window.loginDelegate())
        delegate->setupComplete(&m_window);
    // The first category, so that the new database's sample entries show at once.
    m_window.content()->selectCategoryRow(CategoryListRows::FirstCategory);
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    m_window.validateToolbar();
    // Text that arrived while the status button was not visible was queued, and gets another try
    // now that the content is up.
    m_window.sync()->presentQueuedPopover();
    MVSession::sharedSession().endSession();
    m_window.presentGettingStartedLinkTitleBarAccessory();
}
