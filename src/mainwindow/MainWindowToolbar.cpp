#include "MainWindowToolbar.h"

#include "ThemeIcons.h"
#include "ToolbarItems.h"

#include <QAction>
#include <QHash>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSizePolicy>
#include <QToolBar>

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
    return names.value(command);
}
} // namespace

MainWindowToolbar::MainWindowToolbar(const QStringList& identifiers, QLineEdit* searchField, QWidget* parent)
    : QObject(parent), m_toolBar(new QToolBar(parent)), m_identifiers(identifiers) {
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const QString& identifier : identifiers) {
        if (identifier == ToolbarItems::FlexibleSpace) {
            auto* space = new QWidget(m_toolBar);
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_toolBar->addWidget(space);
            continue;
        }
        const ToolbarItems::Item* item = ToolbarItems::itemForIdentifier(identifier);
        if (!item)
            continue;
        auto tr = [](const char* text) { return QCoreApplication::translate("EditWindowController", text); };
        QAction* action = nullptr;
        if (identifier == QStringLiteral("OLToolbarSearchItemIdentifier") && searchField) {
            searchField->setFixedWidth(170);
            action = m_toolBar->addWidget(searchField);
        } else {
            action = m_toolBar->addAction(ThemeIcons::icon(iconName(item->action)), tr(item->label));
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
}

void MainWindowToolbar::validateVisibleItems(const MainWindowState& state) {
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        const QString& command = it.value();
        const bool pasteboard = command == QStringLiteral("copy") || command == QStringLiteral("paste");
        it.key()->setEnabled(pasteboard ? MainWindowValidation::validatePasteboardToolbarItem(command, state)
                                        : MainWindowValidation::validateToolbarItem(command, state));
    }
}
