#pragma once

// Walking a window with the keyboard as a user does: Tab from control to control until the
// focus comes round again, checking that each control shows that it has the focus.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

namespace KeyboardWalk {

// The control that holds the focus for `widget` (a combo box for its own text field).
inline QWidget* owner(QWidget* widget) {
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (parent && qobject_cast<QLineEdit*>(widget) &&
        (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
         qobject_cast<QKeySequenceEdit*>(parent)))
        return parent;
    return widget;
}

// The controls a user works with, shown and enabled, inside `root` (toolbar items and menus,
// reached by their shortcuts, left out).
inline QList<QWidget*> controlsIn(QWidget* root) {
    QList<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                             qobject_cast<QTextEdit*>(widget) || qobject_cast<QTabBar*>(widget);
        if (!control || !widget->isVisible() || !widget->isEnabled())
            continue;
        // Parts of a larger control (the text of a spin box, combo box or shortcut field).
        if (owner(widget) != widget)
            continue;
        bool inToolbar = false;
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            inToolbar = inToolbar || qobject_cast<QToolBar*>(up);
        if (!inToolbar)
            controls << widget;
    }
    return controls;
}

struct Walk {
    QList<QWidget*> reached;
    // Controls whose look did not change with the focus.
    QList<QWidget*> unmarked;
};

// Tabs from `start` (which gets the focus first) until a control comes round again.
inline Walk walkFrom(QWidget* start, int limit = 80) {
    Walk walk;
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int step = 0; step < limit; ++step) {
        QWidget* focused = owner(QApplication::focusWidget());
        if (!focused || walk.reached.contains(focused))
            break;
        walk.reached << focused;
        const QImage withFocus = focused->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        if (owner(QApplication::focusWidget()) != focused && focused->grab().toImage() == withFocus)
            walk.unmarked << focused;
    }
    return walk;
}

inline QString names(const QList<QWidget*>& widgets) {
    QStringList out;
    for (QWidget* widget : widgets) {
        QString name = widget->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            name += QLatin1Char('"') + button->text() + QLatin1Char('"');
        out << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':') + name;
    }
    return out.join(QStringLiteral(", "));
}

// Every control of `root` is reached by Tab from `start`, and each shows its focus.
inline void verifyTabChain(QWidget* root, QWidget* start) {
    const Walk walk = walkFrom(start);
    QList<QWidget*> missed;
    for (QWidget* control : controlsIn(root))
        if (!walk.reached.contains(control))
            missed << control;
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached by Tab: ") + names(missed) +
                                          QStringLiteral("; reached: ") + names(walk.reached)));
    QVERIFY2(walk.unmarked.isEmpty(), qPrintable(QStringLiteral("focus not shown: ") + names(walk.unmarked)));
}

} // namespace KeyboardWalk
