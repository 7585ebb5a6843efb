#pragma once

#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMType.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <functional>

class OLCreateNewLabelPanel;
class OLEntryViewController;
class OLFieldLabelCellView;

// The field commands of an entry editor: adding, removing, relabelling and moving fields,
// generated values, the Add menu and the New Label panel. Owned by its entry editor, whose
// entry, editing state, undo stack and change count it shares: each command counts a change,
// is undoable and stores what it must without ending the sync session; the end of editing
// saves the entry and ends it. `clickedRow` -1: the selected field.
class OLEntryFieldCommands : public QObject {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    // A child of `view`.
    explicit OLEntryFieldCommands(OLEntryViewController& view);

    void addField();
    void addFieldOfType(int position);
    void addRandomField();
    void addNewLabel();
    void createNewLabel();
    void removeField(int clickedRow = -1);
    void setTypeOfField(const DMTypePtr& type, const DMFieldPtr& field);
    void dragFieldAt(int from, int to);
    void insertRandomValue(int clickedRow = -1);
    void acceptPasswordSuggestion(const QString& password);
    void replaceValueForField(const DMFieldPtr& field, int index, const QString& text);
    // A label cell's choice: an existing label by key, else one by name (made when new).
    void labelChosen(OLFieldLabelCellView* cell, const QString& key, const QString& name);
    // The undoable insertion (restoring: an undone removal) and removal of a field.
    void insertField(const DMFieldPtr& field, bool restoring);
    void takeOutField(const DMFieldPtr& field);

    void addMenuToAddControl();
    DMTypePtr addFieldType() const { return m_addFieldType; }
    QList<DMTypePtr> typesList() const { return m_types; }
    // Nothing on show (the lock): the labels of the Add menu go as well.
    void forgetTypes();
    void setTypesSource(std::function<QList<DMTypePtr>()> source) { m_typesSource = std::move(source); }
    void setPasswordSuggestionSource(std::function<QString()> source) { m_passwordSuggestion = std::move(source); }
    DMTypePtr passwordType();
    OLCreateNewLabelPanel* createNewLabelPanel();
    // Ending an edit closes an open New Label panel.
    void hideNewLabelPanel();

private:
    void reloadTypes();

    OLEntryViewController& m_view;
    DMTypePtr m_addFieldType;
    QList<DMTypePtr> m_types;
    std::function<QList<DMTypePtr>()> m_typesSource;
    std::function<QString()> m_passwordSuggestion;
    OLCreateNewLabelPanel* m_createNewLabelPanel = nullptr;
};
