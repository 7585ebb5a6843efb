/*
 * Turns edits of an entry into commands on the editor's undo stack and into counted changes.
 * Commands arrive in two ways: as a ready pair of undo and redo steps, or from the entry reporting
 * a changed attribute with its old and new value. Both kinds are wrapped so that a flag is set
 * while a step runs, because a step changes the entry again, and that report would otherwise push
 * a new command in the middle of an undo. Typing is counted apart, through a mark shared by all
 * editors.
 */
#include "editor/OLEntryEditHistory.h"

#include "editor/OLEntryViewController.h"
#include "editor/OLUndoBlockCommand.h"
#include "editor/OLUndoValueCommand.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <QUndoStack>

bool OLEntryEditHistory::s_textChangeMark = false;

OLEntryEditHistory::OLEntryEditHistory(OLEntryViewController& view) : QObject(&view), m_view(view) {
    // Undo and redo of the editor's changes; a text being typed into keeps its own.
    QAction* undo = m_view.m_undoStack->createUndoAction(&m_view, tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_view.m_undoStack->createRedoAction(&m_view, tr("Redo"));
    redo->setShortcut(QKeySequence::Redo);
    for (QAction* action : {undo, redo}) {
        // The shortcuts work only while the focus is in the editor or one of its children, so two
        // open editors do not compete for the same keys.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view.addAction(action);
    }
}

void OLEntryEditHistory::controlTextDidChange() {
    if (s_textChangeMark)
        return;
    m_view.countChange();
    s_textChangeMark = true;
}

void OLEntryEditHistory::pushCommand(const QString& name, std::function<void()> undo, std::function<void()> redo) {
    if (m_applyingUndo)
        return;
    const auto guarded = [this](std::function<void()> step) {
        return [this, step = std::move(step)]() {
            // The earlier value is put back rather than false, so a step that runs inside another
            // leaves the flag set for the outer one.
            const bool was = m_applyingUndo;
            m_applyingUndo = true;
            step();
            m_applyingUndo = was;
        };
    };
    m_view.m_undoStack->push(new OLUndoBlockCommand(name, guarded(std::move(undo)), guarded(std::move(redo))));
}

void OLEntryEditHistory::startObservingEntryAttributeChanges() {
    // A second connection would handle each change twice. While the flag is set a new entry is not
    // picked up, so observing must be stopped before the editor moves to another entry.
    if (m_isObservingEntryAttributes || !m_view.m_entry)
        return;
    m_attributeConnection =
        connect(m_view.m_entry.data(), &DataModel::attributeChanged, this, &OLEntryEditHistory::entryAttributeChanged);
    m_isObservingEntryAttributes = true;
}

void OLEntryEditHistory::stopObservingEntryAttributeChanges() {
    if (!m_isObservingEntryAttributes)
        return;
    disconnect(m_attributeConnection);
    m_isObservingEntryAttributes = false;
}

void OLEntryEditHistory::entryAttributeChanged(const QString& attribute, const QVariant& oldValue,
                                               const QVariant& newValue) {
    // The undo steps capture this copy, so they keep acting on the entry they were made for after
    // the editor shows another.
    const DMEntryPtr entry = m_view.m_entry;
    if (attribute == QLatin1String("name")) {
        pushUndo(tr("Change Name"), oldValue, newValue,
                 [entry](const QVariant& name) { entry->setName(name.toString()); });
        // Setting the text moves the cursor to the end, so a field that already shows the new name
        // is left alone while it is typed into.
        if (m_view.m_nameField->text() != newValue.toString())
            m_view.m_nameField->setText(newValue.toString());
        if (oldValue != newValue)
            m_view.countChange();
    } else if (attribute == QLatin1String("is_favorite")) {
        // Without a valid old value there is no state to go back to, so no step is made; the
        // button still follows.
        if (oldValue.isValid())
            pushUndo(tr("Change Favorite Status"), oldValue, newValue,
                     [entry](const QVariant& on) { entry->setFavorite(on.toBool()); });
        m_view.m_toggleFavoriteButton->setChecked(newValue.toBool());
        if (oldValue != newValue) {
            // Counted before the save, because the session's save writes nothing while the count
            // is zero.
            m_view.countChange();
            m_view.saveEntry();
        }
    }
}

void OLEntryEditHistory::pushUndo(const QString& name, const QVariant& oldValue, const QVariant& newValue,
                                  std::function<void(const QVariant&)> apply) {
    if (m_applyingUndo)
        return;
    auto guarded = [this, apply = std::move(apply)](const QVariant& value) {
        const bool was = m_applyingUndo;
        m_applyingUndo = true;
        apply(value);
        m_applyingUndo = was;
    };
    m_view.m_undoStack->push(new OLUndoValueCommand(name, oldValue, newValue, guarded));
}
