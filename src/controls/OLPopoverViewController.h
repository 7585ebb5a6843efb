#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QLabel;
namespace Ui {
class OLPopoverViewController;
}

// A small popover that shows one text next to a control and sizes itself to the text. It is a
// frameless popup: a click elsewhere or Escape closes it, and it can be told to close by itself.
class OLPopoverViewController : public QWidget {
    Q_OBJECT
public:
    // A bare popover without a label (it shows nothing).
    explicit OLPopoverViewController(QWidget* parent = nullptr);
    ~OLPopoverViewController() override;

    // A popover loaded from its interface file, showing `text`.
    static OLPopoverViewController* initFromStoryboardWithText(const QString& text, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QString passedText() const { return m_passedText; }
    void setPassedText(const QString& text) { m_passedText = text; }
    // The margins between the label and the popover's edges.
    QMargins labelMargins() const;

    // The size the popover asks for: the text measured in the 17-point system font within 250
    // points, plus the label's margins; 250 by 300 without text and label.
    QSize preferredContentSize() const;
    static constexpr int MeasureWidth = 250;
    static constexpr int FontPointSize = 17;

    // Shows the popover under `control` (above it when there is no room below).
    void showRelativeTo(QWidget* control);
    // Closes the popover after `ms` milliseconds, unless it is closed before.
    void closeAfter(int ms);

    QSize sizeHint() const override;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void viewWillAppear();

    QLabel* m_label = nullptr;
    QString m_passedText;
    Ui::OLPopoverViewController* m_ui = nullptr;
};
