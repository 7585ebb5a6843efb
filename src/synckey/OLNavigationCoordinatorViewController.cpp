/*
 * Runs a wizard in one window on two levels: a stack of pages inside a coordinator, and
 * coordinators that hand the window to one another. Pushing or popping puts one page into the
 * container through showPage, which tells the page it will appear and refreshes title, Help and
 * focus; viewDidAppear follows at once or after a fade. Popping the last page goes back to the
 * previous coordinator, or closes the window when there is none. Pages and coordinators are held
 * by QPointer, so a destroyed one reads as null and has to be checked for.
 */
#include "synckey/OLNavigationCoordinatorViewController.h"

#include "ui_OLNavigationCoordinatorViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/OLNavigationContentViewController.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVariantMap>

namespace {
// One opener is shared by all coordinators. While it is empty, help() uses MVBundledURLHandler, so
// setting an empty function restores the default.
std::function<void(const QUrl&)>& urlOpener() {
    static std::function<void(const QUrl&)> opener;
    return opener;
}
} // namespace

OLNavigationCoordinatorViewController::OLNavigationCoordinatorViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OLNavigationCoordinatorViewController>()) {
    m_ui->setupUi(this);
    m_ui->cancelButton->hide();
    m_ui->helpButton->hide();
    connect(m_ui->backButton, &QAbstractButton::clicked, this, [this] { back(); });
    connect(m_ui->cancelButton, &QAbstractButton::clicked, this, &OLNavigationCoordinatorViewController::cancel);
    connect(m_ui->helpButton, &QAbstractButton::clicked, this, &OLNavigationCoordinatorViewController::help);
}

OLNavigationCoordinatorViewController::~OLNavigationCoordinatorViewController() = default;

QLabel* OLNavigationCoordinatorViewController::titleLabel() const {
    return m_ui->titleLabel;
}
QWidget* OLNavigationCoordinatorViewController::containerView() const {
    return m_ui->containerView;
}
QAbstractButton* OLNavigationCoordinatorViewController::backButton() const {
    return m_ui->backButton;
}
QAbstractButton* OLNavigationCoordinatorViewController::cancelButton() const {
    return m_ui->cancelButton;
}
QAbstractButton* OLNavigationCoordinatorViewController::helpButton() const {
    return m_ui->helpButton;
}

void OLNavigationCoordinatorViewController::setURLOpenerForTesting(std::function<void(const QUrl&)> opener) {
    urlOpener() = std::move(opener);
}

OLNavigationContentViewController* OLNavigationCoordinatorViewController::landingViewController() {
    if (!m_landing)
        m_landing = makeLandingViewController();
    if (m_landing)
        m_landing->setNavCoordinator(this);
    return m_landing;
}

void OLNavigationCoordinatorViewController::instantiateLandingViewController() {
    if (m_stack.isEmpty())
        pushViewController(landingViewController(), false);
}

QList<OLNavigationContentViewController*> OLNavigationCoordinatorViewController::navigationStack() const {
    QList<OLNavigationContentViewController*> pages;
    for (const auto& page : m_stack)
        if (page)
            pages.append(page);
    return pages;
}

// Only the top page is told it will disappear, because showPage told the pages under it when they
// were covered. Pages are hidden, not deleted, and m_landing stays set, so the next viewWillAppear
// finds an empty stack and pushes the landing page again.
void OLNavigationCoordinatorViewController::resetNavigationStack() {
    if (OLNavigationContentViewController* top = topViewController())
        top->viewWillDisappear();
    for (const auto& page : std::as_const(m_stack)) {
        if (!page)
            continue;
        m_ui->containerView->layout()->removeWidget(page);
        page->hide();
    }
    m_stack.clear();
}

OLNavigationContentViewController* OLNavigationCoordinatorViewController::topViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last().data();
}

void OLNavigationCoordinatorViewController::setBackHidden(bool hidden) {
    m_ui->backButton->setVisible(!hidden);
}

// Fades the view in and then runs completion. The effect is taken off at the end so that the view
// paints directly again. The animation is a child of the view, so completion does not run if the
// view is deleted first.
void OLNavigationCoordinatorViewController::animate(QWidget* view, std::function<void()> completion) {
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", view);
    animation->setDuration(TransitionMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QPointer<QWidget> guard(view);
    connect(animation, &QPropertyAnimation::finished, this, [guard, completion = std::move(completion)] {
        if (guard)
            guard->setGraphicsEffect(nullptr);
        if (completion)
            completion();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OLNavigationCoordinatorViewController::showPage(OLNavigationContentViewController* page) {
    QLayout* layout = m_ui->containerView->layout();
    // takeAt hands over the layout item, which is deleted below, while the widget in it lives on.
    // A popped page has already left the layout by now, so it is not told a second time that it
    // disappears.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            if (auto* covered = qobject_cast<OLNavigationContentViewController*>(old); covered && covered != page)
                covered->viewWillDisappear();
            old->hide();
        }
        delete item;
    }
    // The coordinator has to be set before viewWillAppear, which uses it to set Back. Title and
    // Help are read last, so a page can still settle them in viewWillAppear.
    page->setNavCoordinator(this);
    page->setParent(m_ui->containerView);
    layout->addWidget(page);
    page->viewWillAppear();
    page->show();
    updateInterfaceForPage(page);
}

void OLNavigationCoordinatorViewController::updateInterfaceForPage(OLNavigationContentViewController* page) {
    m_ui->titleLabel->setText(page->displayTitle());
    m_ui->helpButton->setVisible(!page->helpURL().isEmpty());
    if (!page->calculatesOwnKeyViewLoop())
        page->setFocus(Qt::OtherFocusReason);
    if (QWidget* w = window(); w && w != this)
        w->setWindowTitle(page->displayTitle());
}

void OLNavigationCoordinatorViewController::pushViewController(OLNavigationContentViewController* page, bool animated,
                                                               std::function<void()> completion) {
    // A null page is ignored, and completion is not run for it.
    if (!page)
        return;
    m_stack.append(page);
    showPage(page);
    if (!animated) {
        page->viewDidAppear();
        if (completion)
            completion();
        return;
    }
    // The page may be destroyed during the fade, hence the guard. viewDidAppear comes before
    // completion here, just as without animation.
    QPointer<OLNavigationContentViewController> guard(page);
    animate(page, [guard, completion = std::move(completion)] {
        if (guard)
            guard->viewDidAppear();
        if (completion)
            completion();
    });
}

void OLNavigationCoordinatorViewController::popTopViewController(std::function<void()> completion) {
    popTopViewControllerWithCompletion(std::move(completion));
}

// With pages A and B on the stack, B is told, removed and hidden, A fades in, and then A's
// viewDidAppear and completion run. With A alone, the stack ends up empty and the window goes to
// the previous coordinator; this one starts at its landing page when it is shown again.
void OLNavigationCoordinatorViewController::popTopViewControllerWithCompletion(std::function<void()> completion) {
    if (!m_stack.isEmpty()) {
        if (OLNavigationContentViewController* top = m_stack.takeLast()) {
            top->viewWillDisappear();
            m_ui->containerView->layout()->removeWidget(top);
            top->hide();
        }
    }
    OLNavigationContentViewController* next = topViewController();
    if (!next) {
        changeToPreviousNavCoordintoar();
        // The transition still lasts its time, so callers see the same order either way.
        animate(this, std::move(completion));
        return;
    }
    showPage(next);
    QPointer<OLNavigationContentViewController> guard(next);
    animate(next, [guard, completion = std::move(completion)] {
        if (guard)
            guard->viewDidAppear();
        if (completion)
            completion();
    });
}

// The setting is remembered while Cancel is in use, but Back stays hidden then.
void OLNavigationCoordinatorViewController::setDisplayBackButton(bool on) {
    m_displayBackButton = on;
    if (!m_displayCancelButton)
        setBackHidden(!on);
}

void OLNavigationCoordinatorViewController::viewWillAppear() {
    // The coordinator's rule first; the page's own rules follow as the page appears.
    if (m_displayCancelButton) {
        setBackHidden(true);
        m_ui->cancelButton->show();
    } else {
        setBackHidden(!m_displayBackButton);
    }
    // A coordinator that gets the window back still has its stack, so its top page is told again
    // that it will appear. viewDidAppear is not called on this path.
    if (OLNavigationContentViewController* top = topViewController()) {
        top->viewWillAppear();
        updateInterfaceForPage(top);
    } else {
        instantiateLandingViewController();
    }
}

void OLNavigationCoordinatorViewController::back() {
    popTopViewController();
}

void OLNavigationCoordinatorViewController::cancel() {
    QWidget* w = window();
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->parentWidget())
        dialog->reject(); // a sheet: its parent window stays
    else if (w)
        w->close();
}

void OLNavigationCoordinatorViewController::help() {
    const OLNavigationContentViewController* top = topViewController();
    const QUrl url = top ? top->helpURL() : QUrl();
    if (url.isEmpty())
        return;
    if (urlOpener())
        urlOpener()(url);
    else
        MVBundledURLHandler::sharedHandler().openURL(url);
    MVStatisticsMessenger::sharedMessenger().postObject(
        QVariantMap{{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(107)},
                    {QStringLiteral("URL"), url.toString()}},
        3);
}

QWidget* OLNavigationCoordinatorViewController::makeWizardWindow(QWidget* parent) {
    auto* window = new QWidget(parent, Qt::Window);
    prepareWizardWindow(window);
    return window;
}

void OLNavigationCoordinatorViewController::prepareWizardWindow(QWidget* window) {
    // setContentViewController and contentViewController look for this QStackedLayout; on a window
    // without one the first does nothing and the second returns null.
    auto* layout = new QStackedLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->resize(560, 420);
}

void OLNavigationCoordinatorViewController::setContentViewController(
    QWidget* window, OLNavigationCoordinatorViewController* coordinator) {
    auto* layout = qobject_cast<QStackedLayout*>(window->layout());
    if (!layout || !coordinator)
        return;
    // Adding comes before viewWillAppear, so that window() is already this window when the page
    // title is set on it. A coordinator stays in the layout after another takes over, hence the
    // check against adding it twice.
    if (layout->indexOf(coordinator) < 0)
        layout->addWidget(coordinator);
    coordinator->viewWillAppear();
    layout->setCurrentWidget(coordinator);
}

OLNavigationCoordinatorViewController* OLNavigationCoordinatorViewController::contentViewController(QWidget* window) {
    auto* layout = window ? qobject_cast<QStackedLayout*>(window->layout()) : nullptr;
    return layout ? qobject_cast<OLNavigationCoordinatorViewController*>(layout->currentWidget()) : nullptr;
}

void OLNavigationCoordinatorViewController::changeToNavCoordinator(OLNavigationCoordinatorViewController* other) {
    QWidget* w = window();
    if (!other || !w)
        return;
    // The link is set anew at each hand-over. This coordinator keeps its stack, so coming back
    // shows the page it was left on.
    other->m_previous = this;
    other->setGeometry(geometry());
    setContentViewController(w, other);
}

void OLNavigationCoordinatorViewController::changeToPreviousNavCoordintoar() {
    QWidget* w = window();
    // A previous coordinator that has been destroyed counts as none, so the window closes.
    if (m_previous && w) {
        m_previous->setGeometry(geometry());
        setContentViewController(w, m_previous);
    } else if (w && w != this) {
        w->close();
    }
}
