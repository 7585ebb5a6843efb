#pragma once

#include "MainWindowValidation.h"

#include <QHash>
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
    QStringList itemIdentifiers() const { return m_identifiers; }
    QAction* actionForIdentifier(const QString& identifier) const { return m_actions.value(identifier); }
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
};
