#pragma once

#include "platform/datamodel/DMField.h"

#include <QWidget>

#include <memory>

class MVStringDisplayFormatter;
class OLFieldCellView;
class QScrollArea;

namespace Ui {
class OLQuickLookWindowController;
}

// The magnified window's content: it takes the keyboard focus and closes its window on Escape.
class OLQuickLookView : public QWidget {
    Q_OBJECT
public:
    explicit OLQuickLookView(QWidget* parent = nullptr) : QWidget(parent) {}
    void cancelOperation();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// One field's value in very large type, in a translucent window of its own. A one-time
// password shows its current code and keeps counting down; a masked value shows in clear.
// The window closes when it stops being the active window and on Escape.
class OLQuickLookWindowController : public QObject {
    Q_OBJECT
public:
    explicit OLQuickLookWindowController(QObject* parent = nullptr);
    ~OLQuickLookWindowController() override;

    // Set by the opener before the window is shown.
    DMFieldPtr field() const { return m_field; }
    void setField(const DMFieldPtr& field);
    int columnWidth() const { return m_columnWidth; }
    void setColumnWidth(int width);

    // The window, made from its interface file on first use.
    QWidget* window();
    OLFieldCellView* cellView() const { return m_cell; }
    QScrollArea* scrollView() const;

    // The magnified type, and the text measured in it: the value, or the current code
    // followed by a space.
    static QFont magnifyFont();
    static QString displayedText(const DMField& field);
    // The text's size in `font`, laid out in lines no wider than `maxWidth`.
    static QSize measuredSize(const QString& text, const QFont& font, int maxWidth);
    // The window's size for a measured text within the screen's visible frame: 40 wider and
    // 16 higher than the text, at most the visible width and 100 less than the visible height.
    static QSize windowSizeFor(const QSize& measured, const QSize& visible);

    // Measures the field's text, sizes the window within the screen of `near` (or the primary
    // screen), centres it there, shows it and makes it the active window.
    void showMagnified(QWidget* near = nullptr);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowDidLoad();
    void makeCell();
    void applyColumnWidth();

    std::unique_ptr<Ui::OLQuickLookWindowController> m_ui;
    std::unique_ptr<OLQuickLookView> m_window;
    std::unique_ptr<MVStringDisplayFormatter> m_formatter;
    DMFieldPtr m_field;
    OLFieldCellView* m_cell = nullptr;
    int m_columnWidth = 0;
};
