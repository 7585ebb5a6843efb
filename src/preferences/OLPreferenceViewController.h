#pragma once

#include <QWidget>

// The base of every preference pane, so that all panes share one type. A pane builds its
// controls when made; viewWillAppear() runs each time it is about to be shown and
// viewDidDisappear() each time it is hidden (its tab left, the window closed).
class OLPreferenceViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLPreferenceViewController(QWidget* parent = nullptr);

protected:
    virtual void viewWillAppear() {}
    virtual void viewDidDisappear() {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
