#pragma once

#include <QTabWidget>

// The tab view of the preference window; one tab per pane.
class OLPreferenceTabViewController : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};
