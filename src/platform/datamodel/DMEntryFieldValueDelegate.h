#pragma once

class DMEntry;
class DMField;

// Told when a field of an entry changes its value (the entry editor's fields table).
class DMEntryFieldValueDelegate {
public:
    virtual ~DMEntryFieldValueDelegate() = default;
    virtual void entryFieldChangedAtIndex(DMEntry* entry, DMField* field, int index) = 0;
};
