#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QTabWidget>

// A tab view that fits its window to the selected pane: when the user switches to a pane of another
// height, the window's frame animates to the pane's preferred size with its top edge kept in place.
// Subclasses can slow the animation or turn the resizing off.
class OLResizingTabViewController : public QTabWidget {
    Q_OBJECT
public:
    explicit OLResizingTabViewController(QWidget* parent = nullptr);
    ~OLResizingTabViewController() override;

    // Seconds the window takes to reach its new frame.
    virtual double windowResizingAnimationDuration() const { return 0.3; }
    virtual bool allowsWindowResize() const { return true; }

    // The running window animation of the last switch, or null when none runs.
    QPropertyAnimation* windowAnimation() const { return m_animation; }

    // The window frame (as QWidget::geometry of the window) that fits the given pane, keeping the top
    // edge and the left edge where they are.
    QRect windowFrameFittingPane(QWidget* pane) const;

signals:
    // A switch has ended: the window has its new frame (at once when no animation ran).
    void transitionFinished(int index);

protected:
    // The size a pane asks for: its size hint, never below its minimum size hint.
    virtual QSize preferredPaneSize(QWidget* pane) const;
    void tabInserted(int index) override;

private:
    void transition(int toIndex);
    void animateWindowFrameBasedOnPane(QWidget* pane);
    void keepOnlyCurrentPaneSized(bool duringTransition = false);

    QPointer<QWidget> m_shownPane;
    QPointer<QPropertyAnimation> m_animation;
};
