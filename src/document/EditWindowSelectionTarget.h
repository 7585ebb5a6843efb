/*
 * Implements the selection interface over an EditWindowController, so code that picks entries
 * needs to know only OLEntrySelectionTarget.
 */
#pragma once

#include "document/OLEntrySelectionTarget.h"

class EditWindowController;

// The document's entry selection carried out on the main window's real lists.
class EditWindowSelectionTarget final : public OLEntrySelectionTarget {
public:
    explicit EditWindowSelectionTarget(EditWindowController* controller) : m_controller(controller) {}

    void selectCategoryRow(int row) override;
    bool entryListIsEmpty() const override;
    void selectCategory(const QSharedPointer<DMCategory>& category) override;
    void selectEntry(const QSharedPointer<DMEntry>& entry) override;
    void editEntry() override;
    void reloadData() override;

private:
    // Borrowed and used without a null check, so it must stay valid while this target is in use.
    EditWindowController* m_controller;
};
