#pragma once

#include "controls/OLTitleBarAccessoryView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class QLabel;
class QWidget;
namespace Ui {
class OLTitleBarAccessoryViewController;
}

// A banner shown under a window's title: one line of text and a row of buttons.
class OLTitleBarAccessoryViewController : public QObject {
    Q_OBJECT
public:
    ~OLTitleBarAccessoryViewController() override;

    // A new banner with its text, its type and its buttons (taken over by the banner's view,
    // in order). It sits at the foot of the title area.
    static std::unique_ptr<OLTitleBarAccessoryViewController>
    titleBarWithLabelText(const QString& text, unsigned type, const QList<QAbstractButton*>& buttons);

    unsigned type() const { return m_type; }
    QString labelTextToSet() const { return m_labelTextToSet; }
    QList<QAbstractButton*> buttons() const { return m_buttons; }

    // The banner's view, loaded on first use.
    OLTitleBarAccessoryView* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    QLabel* titleBarLabel();
    QWidget* buttonStackView();

    // Shows or hides the view, unfolding or folding it over `durationMs` (at once for 0).
    void setShownAnimated(bool shown, int durationMs = 200);

private:
    OLTitleBarAccessoryViewController() = default;
    void viewDidLoad();

    unsigned m_type = 0;
    QString m_labelTextToSet;
    QList<QAbstractButton*> m_buttons;
    QPointer<OLTitleBarAccessoryView> m_view;
    std::unique_ptr<Ui::OLTitleBarAccessoryViewController> m_ui;
};
