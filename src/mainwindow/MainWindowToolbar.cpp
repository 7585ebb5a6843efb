/*
 * Builds the main window's toolbar and turns clicks on its items into commandTriggered with the
 * item's command. The constructor makes one action for each known item; setItemIdentifiers then
 * only takes actions off the bar and puts the chosen ones back in order. The identifier is the key
 * in m_actions and also the action's object name, which lets validateVisibleItems go from a
 * command in m_commands back to the item and see whether it is shown.
 */
#include "mainwindow/MainWindowToolbar.h"

#include "util/ThemeIcons.h"
#include "mainwindow/ToolbarItems.h"

#include <QAction>
#include <QHash>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidgetAction>

namespace {
// The freedesktop icon of each toolbar command.
QString iconName(const QString& command) {
    static const QHash<QString, QString> names{
        {QStringLiteral("lockApplication"), QStringLiteral("system-lock-screen")},
        {QStringLiteral("sync"), QStringLiteral("view-refresh")},
        {QStringLiteral("addCategory"), QStringLiteral("folder-new")},
        {QStringLiteral("delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("addEntry"), QStringLiteral("document-new")},
        {QStringLiteral("copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("paste"), QStringLiteral("edit-paste")},
        {QStringLiteral("showGenerator"), QStringLiteral("dialog-password")},
        {QStringLiteral("toggleAllMaskedFields"), QStringLiteral("view-visible")},
        {QStringLiteral("addNote"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("integrityCheck"), QStringLiteral("security-high")},
    };
    // A command that is not in the table gives an empty icon name.
    return names.value(command);
}
} // namespace

MainWindowToolbar::MainWindowToolbar(const QStringList& identifiers, QLineEdit* searchField, QWidget* parent)
    : QObject(parent), m_toolBar(new QToolBar(parent)) {
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Every allowed item is made once; the set shown picks and orders them.
    auto tr = [](const char* text) { return QCoreApplication::translate("EditWindowController", text); };
    for (const QString& identifier : ToolbarItems::allowedItemIdentifiers()) {
        const ToolbarItems::Item* item =
            identifier == ToolbarItems::FlexibleSpace ? nullptr : ToolbarItems::itemForIdentifier(identifier);
        if (!item)
            continue;
        QAction* action = nullptr;
        if (identifier == QStringLiteral("OLToolbarSearchItemIdentifier") && searchField) {
            searchField->setFixedWidth(170);
            auto* widgetAction = new QWidgetAction(m_toolBar);
            // The widget action takes ownership of the field, so the field lives on while its item
            // is off the bar. It sends no command of its own.
            widgetAction->setDefaultWidget(searchField);
            action = widgetAction;
        } else {
            // The local tr looks texts up in the EditWindowController context, not in this
            // class's.
            action = new QAction(ThemeIcons::icon(iconName(item->action)), tr(item->label), m_toolBar);
            const QString command = item->action;
            connect(action, &QAction::triggered, this, [this, command]() { emit commandTriggered(command); });
        }
        action->setObjectName(identifier);
        action->setToolTip(*item->toolTip ? tr(item->toolTip) : QString());
        action->setIconText(tr(item->label));
        action->setProperty("paletteLabel", tr(item->paletteLabel));
        m_actions.insert(identifier, action);
        m_commands.insert(action, item->action);
    }
    // Has to come last, as it finds the actions in m_actions.
    setItemIdentifiers(identifiers);
}

void MainWindowToolbar::setItemIdentifiers(const QStringList& identifiers) {
    // Takes the actions off without deleting them: they belong to the toolbar object and are used
    // again. Only the spaces are deleted, each with its widget, and made anew.
    for (QAction* action : m_toolBar->actions())
        m_toolBar->removeAction(action);
    qDeleteAll(m_spaces);
    m_spaces.clear();
    m_identifiers.clear();
    for (const QString& identifier : identifiers) {
        if (identifier == ToolbarItems::FlexibleSpace) {
            // Each space needs its own action, because an action can stand only once in a toolbar.
            auto* space = new QWidget;
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            auto* spaceAction = new QWidgetAction(m_toolBar);
            spaceAction->setDefaultWidget(space);
            m_toolBar->addAction(spaceAction);
            m_spaces.append(spaceAction);
        } else if (QAction* action = m_actions.value(identifier); action && !m_toolBar->actions().contains(action)) {
            m_toolBar->addAction(action);
        } else {
            continue;
        }
        // Reached only for what was added. Unknown identifiers and repeated items are skipped
        // above, so m_identifiers matches the bar; two spaces count as two.
        m_identifiers.append(identifier);
    }
}

bool MainWindowToolbar::isShown(const QString& identifier) const {
    return m_identifiers.contains(identifier);
}

void MainWindowToolbar::validateVisibleItems(const MainWindowState& state) {
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        // Hidden items are passed over, so an item put back on the bar keeps its old enabled state
        // until the next call.
        if (!isShown(it.key()->objectName()))
            continue;
        const QString& command = it.value();
        // Copy and paste have their own rules; validateToolbarItem knows neither name and would
        // fall through to its default of true.
        const bool pasteboard = command == QStringLiteral("copy") || command == QStringLiteral("paste");
        it.key()->setEnabled(pasteboard ? MainWindowValidation::validatePasteboardToolbarItem(command, state)
                                        : MainWindowValidation::validateToolbarItem(command, state));
    }
}
