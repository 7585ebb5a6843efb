#pragma once

#include "platform/datamodel/DMField.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

class OLEntryViewController;

// What an entry editor's commands act on: the selected tab and, on the fields tab, the selected
// (or clicked) field; the Add and Remove commands that follow the selected tab; and the keyboard
// focus, on the shown tab's view or on a field's value. Owned by its entry editor, whose tabs
// and fields table it follows.
class OLEntrySelection : public QObject {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    // A child of `view`.
    explicit OLEntrySelection(OLEntryViewController& view);

    DMFieldPtr selectedField() const { return m_selectedField; }
    // The field that another entry leaves selected: none.
    void clearSelectedField() { m_selectedField.reset(); }
    // Follows the fields table's selection: the selected field, Remove, the rows' highlight.
    void tableViewSelectionDidChange();
    // The field at `clickedRow`, or the selected one when -1; `index` (when given) gets its row.
    DMFieldPtr commandField(int clickedRow, int* index) const;

    void makeDefaultFirstResponderBasedOnSelectedTab();
    void selectTabViewItem(int index);
    int selectedTabIndex() const;
    // Puts the focus in the value of the field at `row`, its text selected or the cursor at its end.
    void beginEditingValue(int row, bool selectText);
    // The same for a field whose row is new, once the table has laid it out.
    void beginEditingValueLater(const DMFieldPtr& field, bool selectText);

    QString addFieldOrAttachmentTitle() const;
    QString removeFieldOrAttachmentsTitle() const;
    bool canRemoveFieldOrAttachments() const;
    void addFieldOrAttachment();
    void removeFieldOrAttachments();

private:
    OLEntryViewController& m_view;
    DMFieldPtr m_selectedField;
};
