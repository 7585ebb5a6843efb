/*
 * Runs the quick-access panel as a small state machine over the login, results and details views,
 * with the current one in m_currentView and its page in placeholderView. Keys and widget signals
 * lead to the lists, which hold the results and the selection, or to the actions, which type,
 * open, copy or edit and answer through callbacks. Lock and unlock notifications switch the view
 * from outside, while a data change only marks the results as stale. The widgets exist only once
 * the window is loaded, so several methods test for that first.
 */
#include "quickaccess/OLHotKeyPanelController.h"

#include "platform/datamodel/DMNotifications.h"
#include "platform/foundation/Logging.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/NotificationCenter.h"
#include "quickaccess/OLHKAutoType.h"
#include "quickaccess/OLHKEntryActions.h"
#include "quickaccess/OLHKEntryLists.h"
#include "quickaccess/OLHKUnlockForm.h"
#include "platform/desktop/X11Typist.h"
#include "platform/sealbase/SealbaseManager.h"
#include "ui_OLHotKeyPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {
const QString WillLockNotification = QStringLiteral("OLApplicationWillLockNotification");
const QString DidUnlockNotification = QStringLiteral("OLApplicationDidUnlockNotification");
// Statistics actions: the panel shown, an address opened, a value typed.
constexpr int StatisticsPanelShown = 61;
constexpr int StatisticsOpenedAddress = 68;
constexpr int StatisticsTyped = 69;
constexpr int StatisticsType = 3;

void report(int action) {
    MVStatisticsMessenger::sharedMessenger().postAction(action, StatisticsType);
}
} // namespace

// m_actions takes a reference to *m_autoType, so m_autoType must be built before it and destroyed
// after it. The order of the members in the class decides this, not the order of this list.
OLHotKeyPanelController::OLHotKeyPanelController(QObject* parent)
    : WindowController(QStringLiteral("OLHotKeyPanel"), parent), m_autoType(std::make_unique<OLHKAutoType>()),
      m_lists(std::make_unique<OLHKEntryLists>()),
      m_actions(std::make_unique<OLHKEntryActions>(
          *m_autoType, OLHKEntryActions::Handlers{[this](const QString& text) { showMessage(text); },
                                                  [this] { orderOut(); }, [] { report(StatisticsOpenedAddress); }})) {
    connect(m_autoType.get(), &OLHKAutoType::finished, this, [this](bool typed, const QString& error) {
        if (typed)
            report(StatisticsTyped);
        else
            qCWarning(lcQuickAccess).noquote() << "Nothing more typed:" << error;
        emit typingFinished(typed, error);
    });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Locking can happen before the window was ever loaded. The contents are cleared and typing is
    // cancelled in either case; only the widget work needs the test.
    center.addObserver(WillLockNotification, nullptr, this, [this](const Notification&) {
        clearContents();
        m_autoType->cancel();
        if (isWindowLoaded()) {
            m_ui->passwordField->clear();
            // Only the page changes here. Unlike showLoginView(), this does not start the unlock
            // form, so locking brings up no biometric prompt.
            setCurrentView(ContentView::Login);
        }
        orderOut();
    });
    center.addObserver(DidUnlockNotification, nullptr, this, [this](const Notification&) {
        // Nothing to do without a window: windowDidLoad() begins in the results view anyway.
        if (!isWindowLoaded())
            return;
        setCurrentView(ContentView::Results);
        m_ui->searchField->setFocus();
    });
    // The search is not repeated here. showWindow() or goBackToResults() does it when the results
    // are next needed, so a run of changes costs one search.
    center.addObserver(DataModelModifiedNotificationName, nullptr, this,
                       [this](const Notification&) { m_entriesTableNeedsReload = true; });
}

OLHotKeyPanelController::~OLHotKeyPanelController() {
    // The observers' lambdas use this, so they have to be removed before the members go.
    NotificationCenter::defaultCenter().removeObserversFor(this);
}

std::unique_ptr<QWidget> OLHotKeyPanelController::loadWindow() {
    // Frameless over other applications; its own raised frame marks its edge.
    auto panel = std::make_unique<QFrame>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // From here on m_ui is non-null, which message(), clearContents(), updateHeight() and
    // showMessage() take as the sign that the widgets exist.
    m_ui = std::make_unique<Ui::OLHotKeyPanel>();
    m_ui->setupUi(panel.get());
    return panel;
}

void OLHotKeyPanelController::windowDidLoad() {
    QWidget* panel = window();
    panel->setFixedWidth(520);
    m_lists->attach(m_ui->entriesTableView, m_ui->fieldsTableView, panel);
    // The form keeps references to the loaded widgets, so it can't be made in the constructor;
    // m_unlock is null until this point.
    m_unlock = std::make_unique<OLHKUnlockForm>(
        *m_ui, panel,
        OLHKUnlockForm::Handlers{[this](const QString& text) { showMessage(text); }, [this] { loginSucceeded(); }});
    m_ui->progressSpinner->hide();
    m_ui->messageLabel->hide();
    // Key presses go to the child that has the focus, so the children are watched for keys and the
    // panel itself for losing activation.
    for (QObject* watched : std::initializer_list<QObject*>{panel, m_ui->searchField, m_ui->entriesTableView,
                                                            m_ui->fieldsTableView, m_ui->passwordField})
        watched->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText() or clear(). Code that
    // changes the field itself must also update m_searchString and start any search it wants.
    connect(m_ui->searchField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_searchString = text;
        if (!isDatabaseUnlocked()) {
            orderOut();
            qCWarning(lcQuickAccess) << "Sealbase is locked, cannot search database, shutting down hot key window";
            return;
        }
        populateSearchResults();
    });
    connect(m_ui->passwordField, &QLineEdit::returnPressed, this, &OLHotKeyPanelController::submitPassword);
    connect(m_ui->unlockButton, &QPushButton::clicked, this, &OLHotKeyPanelController::submitPassword);
    connect(m_ui->biometryButton, &QPushButton::clicked, this, [this] { m_unlock->loginWithBiometry(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, &OLHotKeyPanelController::goBackToResults);
    connect(m_ui->editButton, &QPushButton::clicked, this, &OLHotKeyPanelController::editEntry);
    // handleKey() consumes Return before the two views see it, so a Return press does not act a
    // second time through these signals.
    connect(m_ui->entriesTableView, &QListView::activated, this, [this] { fireDefaultAction(); });
    connect(m_ui->fieldsTableView, &QTableView::activated, this, [this] { useSelectedField(); });
    m_currentView = ContentView::Results;
    m_ui->placeholderView->setCurrentWidget(m_ui->resultsView);
    // A level set before the window existed was only stored; it is applied now.
    setWindowLevel(m_windowLevel);
}

void OLHotKeyPanelController::setWindowLevel(int level) {
    m_windowLevel = level;
    if (!isWindowLoaded())
        return;
    QWidget* w = window();
    const bool onTop = level > 0;
    // Qt hides a visible widget when its window flags change, so the flag is touched only when it
    // differs. Any level above 0, such as PopUpMenuWindowLevel (101), means on top.
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool OLHotKeyPanelController::isDatabaseUnlocked() const {
    SealbaseManager* manager = SealbaseManager::sharedManager();
    // Without a manager the database counts as locked.
    return manager && manager->isDatabaseUnlocked();
}

QString OLHotKeyPanelController::message() const {
    // isVisible() also requires the panel to be visible, so a hidden panel reports no message even
    // if the label still holds text.
    return m_ui && m_ui->messageLabel->isVisible() ? m_ui->messageLabel->text() : QString();
}

QList<DMEntryPtr> OLHotKeyPanelController::searchResults() const {
    return m_lists->results();
}

DMEntryPtr OLHotKeyPanelController::selectedEntry() const {
    return m_lists->selectedEntry();
}

DMFieldPtr OLHotKeyPanelController::selectedField() const {
    return m_lists->selectedField();
}

// Showing and hiding.

void OLHotKeyPanelController::showWindow() {
    QWidget* panel = window();
    // Recorded only when the panel comes up. If it is already visible, the focused window may be
    // the panel itself, and typing would then be aimed at it.
    if (!panel->isVisible())
        m_previousWindow = m_autoType->focusedWindow();
    report(StatisticsPanelShown);
    showMessage(QString());
    if (isDatabaseUnlocked()) {
        if (m_currentView == ContentView::Login)
            setCurrentView(ContentView::Results);
        if (m_currentView == ContentView::Details) {
            // The selected field's key is read before setDetailsEntry() replaces the entry in the
            // list, so that the same field can be selected again afterwards.
            const QString fieldKey = selectedField() ? selectedField()->key() : QString();
            const DMEntryPtr shown = m_lists->detailsEntry();
            // The entry is fetched again by key, since it may have changed while the panel was
            // away. A null result leads back to the results.
            DMEntryPtr entry = shown ? DMEntry::entryWithKey(shown->key()) : DMEntryPtr();
            if (!entry) {
                goBackToResults();
            } else {
                entry->loadAssociations();
                m_lists->setDetailsEntry(entry);
                m_lists->selectFieldRow(m_lists->fieldRowForKey(fieldKey));
                m_ui->fieldsTableView->setFocus();
            }
        }
        // A separate test rather than an else, because the view may have just become Results,
        // either from Login or from an entry that was not found again.
        if (m_currentView == ContentView::Results) {
            if (m_entriesTableNeedsReload) {
                populateSearchResults();
                m_entriesTableNeedsReload = false;
            }
            m_ui->searchField->setFocus();
            setResultsShown(!m_lists->results().isEmpty());
        }
    } else {
        // Nothing of the database stays in the panel while it is locked.
        clearContents();
        // While a biometric check is waiting the login view is not set up again, since its start()
        // could ask for a second check.
        if (m_currentView != ContentView::Login && !m_unlock->isLoggingInWithBiometry())
            showLoginView();
    }
    updateHeight();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred across and a quarter of the way down: in an available area of 1920 by 1080 at
        // the origin, the 520-pixel panel lands at x 699, y 270.
        const QRect area = screen->availableGeometry();
        panel->move(area.center().x() - panel->width() / 2, area.top() + area.height() / 4);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

// Unlike orderOut(), this also resets the list to expanded and, when the database is locked,
// empties the panel and returns it to the login page.
void OLHotKeyPanelController::close() {
    m_showingResults = true;
    if (!isDatabaseUnlocked()) {
        clearContents();
        if (isWindowLoaded() && m_currentView != ContentView::Login)
            setCurrentView(ContentView::Login);
    }
    WindowController::close();
    m_showWindowCalled = false;
}

// Only hides the window: the view, search text and selection stay, so the next showWindow()
// carries on from them.
void OLHotKeyPanelController::orderOut() {
    if (isWindowLoaded())
        window()->hide();
    m_showWindowCalled = false;
}

void OLHotKeyPanelController::windowResignedKey() {
    m_showWindowCalled = false;
    // The biometric prompt can take the focus from the panel, and hiding then would remove the
    // form that waits for its answer.
    if (!m_unlock->isLoggingInWithBiometry())
        orderOut();
}

void OLHotKeyPanelController::clearContents() {
    m_searchString.clear();
    // The string and the lists are emptied even without a window; only the widgets below depend on
    // m_ui.
    m_lists->clear();
    if (!m_ui)
        return;
    m_ui->searchField->clear();
    m_ui->entryNameLabel->clear();
}

// Needs a loaded window, as m_ui is used untested. The height depends on the view, so it is
// recomputed with each switch.
void OLHotKeyPanelController::setCurrentView(ContentView view) {
    m_currentView = view;
    QWidget* page = view == ContentView::Login     ? m_ui->loginView
                    : view == ContentView::Details ? m_ui->detailsView
                                                   : m_ui->resultsView;
    m_ui->placeholderView->setCurrentWidget(page);
    updateHeight();
}

void OLHotKeyPanelController::updateHeight() {
    if (!m_ui)
        return;
    // Details keeps this default of 314, Login takes 180 and collapsed Results 58. A message whose
    // size hint is 20 high adds 26, so collapsed results with that message need 84.
    int height = ResultsShownHeight;
    if (m_currentView == ContentView::Login)
        height = LoginHeight;
    else if (m_currentView == ContentView::Results && !m_showingResults)
        height = ResultsHiddenHeight;
    if (m_ui->messageLabel->isVisible())
        height += m_ui->messageLabel->sizeHint().height() + 6;
    // Only the collapsed results view hides the list and its hint.
    const bool listShown = m_currentView != ContentView::Results || m_showingResults;
    m_ui->entriesTableView->setVisible(listShown);
    m_ui->resultsHintLabel->setVisible(listShown);
    // The top edge stays where it is.
    window()->setFixedHeight(height);
}

void OLHotKeyPanelController::setResultsShown(bool shown) {
    m_showingResults = shown;
    updateHeight();
}

void OLHotKeyPanelController::showMessage(const QString& text) {
    // Text that arrives before the window is loaded is dropped, not kept for later.
    if (!m_ui)
        return;
    m_ui->messageLabel->setText(text);
    m_ui->messageLabel->setVisible(!text.isEmpty());
    updateHeight();
}

// Unlocking.

void OLHotKeyPanelController::showLoginView() {
    clearContents();
    setCurrentView(ContentView::Login);
    // Comes last because it focuses the password field on the page just brought up and may begin a
    // biometric check at once.
    m_unlock->start();
}

void OLHotKeyPanelController::submitPassword() {
    if (!isWindowLoaded() || !window()->isVisible())
        return;
    m_unlock->submitPassword();
}

// Reached through the unlock form's handler after either kind of login. The panel is raised and
// activated again because a biometric prompt may have taken the focus.
void OLHotKeyPanelController::loginSucceeded() {
    QWidget* panel = window();
    panel->raise();
    panel->activateWindow();
    showMessage(QString());
    setCurrentView(ContentView::Results);
    m_ui->searchField->setFocus();
    if (m_delegate)
        m_delegate->loginFromHotKeyPanelController(this);
    // The typed password is not kept in the field once the database is open.
    m_ui->passwordField->clear();
    m_ui->searchField->clear();
    m_searchString.clear();
    // The panel starts collapsed with an empty search; populateSearchResults() expands it when
    // something is found.
    setResultsShown(false);
}

// Searching and moving.

void OLHotKeyPanelController::populateSearchResults() {
    const QString text = m_searchString;
    const QList<DMEntryPtr> results = OLHKEntryLists::search(text);
    // If m_searchString changed while the search ran, these results belong to an older text and
    // are dropped.
    if (text != m_searchString)
        return;
    m_lists->setResults(results);
    setResultsShown(!results.isEmpty());
}

void OLHotKeyPanelController::selectEntryResult() {
    DMEntryPtr entry = selectedEntry();
    // With no result selected there is nothing to show, so the view stays as it is.
    if (!entry) {
        QApplication::beep();
        return;
    }
    entry->loadAssociations();
    m_lists->setDetailsEntry(entry);
    m_ui->entryNameLabel->setText(entry->name());
    setCurrentView(ContentView::Details);
    // Selecting the first row gives Return and Ctrl+C a field to act on without moving first.
    m_lists->selectFieldRow(0);
    m_ui->fieldsTableView->setFocus();
}

void OLHotKeyPanelController::goBackToResults() {
    setCurrentView(ContentView::Results);
    // Clearing the flag after the search keeps showWindow() from repeating it. When nothing is
    // stale, the earlier results stay as they were.
    if (m_entriesTableNeedsReload) {
        populateSearchResults();
        m_entriesTableNeedsReload = false;
    }
    m_ui->searchField->setFocus();
}

// Acting on the entry.

DMEntryPtr OLHotKeyPanelController::chosenEntry() const {
    // In the details view the entry on display counts, whatever is selected in the results list
    // behind it.
    return m_currentView == ContentView::Details ? m_lists->detailsEntry() : selectedEntry();
}

void OLHotKeyPanelController::fireDefaultAction() {
    // The entry can be null when nothing is selected; it is handed on as it is, together with the
    // window that typing should go to.
    m_actions->typeDefaultAction(chosenEntry(), m_previousWindow);
}

void OLHotKeyPanelController::useSelectedField() {
    m_actions->useField(selectedField(), m_lists->detailsEntry(), m_previousWindow);
}

void OLHotKeyPanelController::copy() {
    // Only a field shown in detail is copied.
    m_actions->copyField(m_currentView == ContentView::Details ? selectedField() : DMFieldPtr());
}

void OLHotKeyPanelController::editEntry() {
    m_actions->editEntry(chosenEntry());
}

// Keys.

bool OLHotKeyPanelController::eventFilter(QObject* watched, QEvent* event) {
    if (isWindowLoaded() && watched == window()) {
        if (event->type() == QEvent::WindowDeactivate)
            windowResignedKey();
        // The panel's own events are only observed; returning false lets the window process them
        // as usual.
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    return false;
}

// Returns true when the key is consumed, which keeps it from the focused widget. The order of the
// tests matters: Escape works in every view, the login view takes no other shortcut, and Ctrl+E
// comes before the keys of the single lists.
bool OLHotKeyPanelController::handleKey(QObject* watched, QKeyEvent* key) {
    const bool control = key->modifiers() & Qt::ControlModifier;
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_Escape) {
        // Nothing chosen: the window the user came from gets the focus back.
        orderOut();
        m_autoType->typist()->focusWindow(m_previousWindow);
        return true;
    }
    // The remaining keys go to the login widgets, so Return in the password field still raises
    // returnPressed and submits.
    if (m_currentView == ContentView::Login)
        return false;
    if (control && key->key() == Qt::Key_E) {
        editEntry();
        return true;
    }
    // Up and Down move the selection in the list while the focus stays in the search field, so the
    // user can go on typing.
    if (watched == m_ui->searchField || watched == m_ui->entriesTableView) {
        switch (key->key()) {
        case Qt::Key_Up:
            m_lists->moveSelection(-1);
            return true;
        case Qt::Key_Down:
            m_lists->moveSelection(1);
            return true;
        case Qt::Key_Right:
            // Right keeps its normal meaning inside the text: with "mail" and the cursor at 2 it
            // moves the cursor, and only at 4, the end, does it open the entry. From the list it
            // opens the entry straight away.
            if (watched == m_ui->searchField && m_ui->searchField->cursorPosition() < m_ui->searchField->text().size())
                return false;
            selectEntryResult();
            return true;
        default:
            break;
        }
        if (returnKey) {
            if (control)
                selectEntryResult();
            else
                fireDefaultAction();
            return true;
        }
        return false;
    }
    if (watched == m_ui->fieldsTableView) {
        if (returnKey) {
            useSelectedField();
            return true;
        }
        if (control && key->key() == Qt::Key_C) {
            copy();
            return true;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Backspace) {
            goBackToResults();
            return true;
        }
        const QString text = key->text();
        // isPrint() rules out control characters such as Tab, and the Ctrl test keeps shortcuts
        // from starting a search. A space counts as printable and does start one.
        if (!text.isEmpty() && text.at(0).isPrint() && !control) {
            // Typing searches again.
            goBackToResults();
            // setText() does not raise textEdited, so the string is stored and the search run by
            // hand. The new character replaces the old search: after "git", typing "a" in the
            // field list searches for "a".
            m_ui->searchField->setText(text);
            m_ui->searchField->setCursorPosition(int(text.size()));
            m_searchString = text;
            populateSearchResults();
            return true;
        }
    }
    return false;
}
