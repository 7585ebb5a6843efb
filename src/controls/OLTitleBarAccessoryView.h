#pragma once

#include <QWidget>

// The view of a banner under the window's title: it always shows in a plain light or a plain dark
// look, whichever is closer to the look it would otherwise have.
class OLTitleBarAccessoryView : public QWidget {
    Q_OBJECT
public:
    explicit OLTitleBarAccessoryView(QWidget* parent = nullptr);

    enum class Appearance { Light, Dark };
    // The plain look that is closer to `palette`'s.
    static Appearance closestAppearance(const QPalette& palette);
    static QPalette paletteForAppearance(Appearance appearance);
    Appearance effectiveAppearance() const { return m_appearance; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAppearance();

    Appearance m_appearance = Appearance::Light;
    bool m_updating = false;
};
