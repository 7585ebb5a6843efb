#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QString>
#include <functional>

class EditWindowContent;

// The selected entry in the detail pane: it shows the entry, note or picture view for it,
// records the look and stores it as the last selected entry, marks a search hit, and
// switches editing of what it shows on and off.
class EditWindowDetailDisplay {
public:
    explicit EditWindowDetailDisplay(EditWindowContent& content) : m_content(content) {}

    void respondToEntrySelection();
    void showEmptySelectionView();
    void flushEntrySelection();
    void editEntry();
    void endEditingWithCompletion(std::function<void()> completion);

private:
    void showEntryView(const DMEntryPtr& entry);
    void showNoteView(const DMEntryPtr& entry);
    void showImageView(const DMEntryPtr& entry);
    // Leaves editing of the shown picture and stores it when it changed.
    void stopEditingImage();
    void recordTouchIfWanted(const DMEntryPtr& entry, bool image);
    // Stores the selected entry as the last one; while searching, when the user stops (each
    // typed letter selects a result).
    void saveEntrySelection(const DMEntryPtr& entry);
    void writeEntrySelection(const QString& key);
    void highlightSearchHit(const DMEntryPtr& entry);

    EditWindowContent& m_content;
};
