#include "controls/OLResizingTabViewController.h"

#include <QLayout>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>

OLResizingTabViewController::OLResizingTabViewController(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, &OLResizingTabViewController::transition);
}

OLResizingTabViewController::~OLResizingTabViewController() = default;

QSize OLResizingTabViewController::preferredPaneSize(QWidget* pane) const {
    return pane->sizeHint().expandedTo(pane->minimumSizeHint()).expandedTo(pane->minimumSize());
}

void OLResizingTabViewController::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    if (!m_shownPane)
        m_shownPane = currentWidget();
    keepOnlyCurrentPaneSized();
}

// The stack underneath asks for the largest of all its panes; a pane that is not shown must not
// hold the window at its size, or the window could never shrink to a smaller pane.
// While the window animates, no pane holds it, so that it neither jumps to a taller pane's
// size nor stays at a shorter one's.
void OLResizingTabViewController::keepOnlyCurrentPaneSized(bool duringTransition) {
    for (int i = 0; i < count(); ++i) {
        QWidget* pane = widget(i);
        const auto policy =
            pane == currentWidget() && !duringTransition ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pane->setSizePolicy(policy, policy);
    }
    if (QLayout* layout = window()->layout())
        layout->activate();
}

QRect OLResizingTabViewController::windowFrameFittingPane(QWidget* pane) const {
    const QWidget* win = window();
    const QRect frame = win->geometry();
    QWidget* stack = findChild<QStackedWidget*>();
    const QSize area = stack ? stack->contentsRect().size() : size();
    const QSize wanted = preferredPaneSize(pane);
    // The window keeps everything around the pane area (tab bar, margins) and changes by what the
    // pane wants more or less.
    QSize newSize(frame.width() + wanted.width() - area.width(), frame.height() + wanted.height() - area.height());
    newSize = newSize.expandedTo(win->minimumSize()).boundedTo(win->maximumSize());
    // The tab bar stays whole.
    newSize.setWidth(std::max(newSize.width(), frame.width() - width() + tabBar()->sizeHint().width()));
    return {frame.topLeft(), newSize};
}

void OLResizingTabViewController::transition(int toIndex) {
    QWidget* from = m_shownPane;
    QWidget* to = widget(toIndex);
    m_shownPane = to;
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
    if (to && allowsWindowResize() && from && from != to &&
        preferredPaneSize(from).height() != preferredPaneSize(to).height()) {
        keepOnlyCurrentPaneSized(true);
        animateWindowFrameBasedOnPane(to);
        return;
    }
    keepOnlyCurrentPaneSized();
    if (to)
        emit transitionFinished(toIndex);
}

void OLResizingTabViewController::animateWindowFrameBasedOnPane(QWidget* pane) {
    QWidget* win = window();
    const QRect target = windowFrameFittingPane(pane);
    auto* animation = new QPropertyAnimation(win, "geometry", this);
    animation->setDuration(static_cast<int>(windowResizingAnimationDuration() * 1000.0));
    animation->setStartValue(win->geometry());
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation = animation;
    const int index = indexOf(pane);
    connect(animation, &QPropertyAnimation::finished, this, [this, animation, index] {
        animation->deleteLater();
        keepOnlyCurrentPaneSized();
        emit transitionFinished(index);
    });
    animation->start();
}
