#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>

#include <functional>
#include <memory>

class OLAlertButton;
class QLabel;
class QVBoxLayout;
namespace Ui {
class OLAlertViewController;
}

// Keyloft's own alert: a borderless panel with rounded corners, a heading, message
// paragraphs and a column of full-width buttons, the first of which is the default.
// Build it, set the heading, add paragraphs and buttons, then presentOver() a window.
class OLAlertViewController : public QDialog {
    Q_OBJECT
public:
    explicit OLAlertViewController(QWidget* parent = nullptr);
    ~OLAlertViewController() override;

    QLabel* alertTitle() const;
    QVBoxLayout* messageStackView() const;
    QVBoxLayout* buttonStackView() const;
    QList<OLAlertButton*> buttons() const { return m_buttons; }
    QList<QLabel*> paragraphs() const { return m_paragraphs; }

    void addMessageParagraph(const QString& text);
    OLAlertButton* addButtonWithTitle(const QString& title, QObject* target, std::function<void()> action,
                                      bool dismissWindow = true);
    // The common action of every button.
    void clickedButton(OLAlertButton* button);
    void dismiss();

    // Shows the alert modally over `window` (application-modal without one), borderless and
    // movable by its background. The alert deletes itself once closed.
    void presentOver(QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::OLAlertViewController> m_ui;
    QList<OLAlertButton*> m_buttons;
    QList<QLabel*> m_paragraphs;
    QPoint m_dragOffset;
};
