#pragma once

#include <QSharedPointer>

class DMEntry;
class OLEditingViewController;
using DMEntryPtr = QSharedPointer<DMEntry>;

// The owner of an editor (the main window controller). Every method has an empty default,
// so an owner answers only what it needs.
class OLEditingViewControllerDelegate {
public:
    virtual ~OLEditingViewControllerDelegate() = default;

    // The editor saved a changed entry.
    virtual void editingViewControllerDidUpdateEntry(OLEditingViewController* editor, const DMEntryPtr& entry) {
        (void)editor;
        (void)entry;
    }
    // The editor finished an end of editing or a save, whether or not anything was written.
    virtual void editingViewControllerDidFinishSavingEntry(OLEditingViewController* editor, const DMEntryPtr& entry) {
        (void)editor;
        (void)entry;
    }
    // The editor was changed while only showing (a dropped or pasted attachment, an added
    // field) and must edit. The owner of the editing state switches it on; without one the
    // editor starts editing itself.
    virtual void editingViewControllerNeedsEditing(OLEditingViewController* editor);
    // True while a large set of incoming sync changes is being applied.
    virtual bool checkIfApplyingLargeChangeset() { return false; }
};
