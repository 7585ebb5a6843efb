#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class OLEntryViewController;

// The change count and undo steps of an entry editor: the Undo and Redo actions, the steps of
// field and attachment commands and of changed values, the observation of the entry's name and
// favourite flag, and the count of typing (one change per selected row). A step being undone
// or redone makes no new step. Owned by its entry editor, whose undo stack it fills.
class OLEntryEditHistory : public QObject {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    // A child of `view`; adds the Undo and Redo actions to it.
    explicit OLEntryEditHistory(OLEntryViewController& view);

    void startObservingEntryAttributeChanges();
    void stopObservingEntryAttributeChanges();
    void pushCommand(const QString& name, std::function<void()> undo, std::function<void()> redo);
    void pushUndo(const QString& name, const QVariant& oldValue, const QVariant& newValue,
                  std::function<void(const QVariant&)> apply);
    void controlTextDidChange();
    // Typing into the newly selected row counts again.
    void selectionDidChange() { s_textChangeMark = false; }

private:
    void entryAttributeChanged(const QString& attribute, const QVariant& oldValue, const QVariant& newValue);

    OLEntryViewController& m_view;
    bool m_isObservingEntryAttributes = false;
    bool m_applyingUndo = false;
    QMetaObject::Connection m_attributeConnection;

    // Typing counts one change per selection of a row, across all editors.
    static bool s_textChangeMark;
};
