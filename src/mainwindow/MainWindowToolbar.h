#pragma once

#include "mainwindow/MainWindowValidation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QLineEdit;
class QToolBar;
class QWidget;

// The main window's toolbar: the items of a set of identifiers, each sending its command,
// and their validation.
class MainWindowToolbar : public QObject {
    Q_OBJECT
public:
    MainWindowToolbar(const QStringList& identifiers, QLineEdit* searchField, QWidget* parent);

    QToolBar* toolBar() const { return m_toolBar; }
    // The items shown, in order (identifiers; the flexible space may come more than once).
    QStringList itemIdentifiers() const { return m_identifiers; }
    void setItemIdentifiers(const QStringList& identifiers);
    bool isShown(const QString& identifier) const;
    // The item of the identifier while it is shown, else null.
    QAction* actionForIdentifier(const QString& identifier) const {
        return isShown(identifier) ? m_actions.value(identifier) : nullptr;
    }
    // The item that sends `command` ("sync"), or null.
    QAction* actionForCommand(const QString& command) const { return m_commands.key(command, nullptr); }

    void validateVisibleItems(const MainWindowState& state);

signals:
    // The item's command, named as validation names it ("addEntry", "delete", ...).
    void commandTriggered(const QString& action);

private:
    QToolBar* m_toolBar;
    QStringList m_identifiers;
    QHash<QString, QAction*> m_actions;
    QHash<QAction*, QString> m_commands;
    QList<QAction*> m_spaces;
};
