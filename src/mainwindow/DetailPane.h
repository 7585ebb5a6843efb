#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QLabel>
#include <QWidget>

class OLEditingViewController;
class OLImageViewController;
class OLNoteViewController;
class QLabel;
class QStackedLayout;

// The right-hand pane of the main window: the entry editor, the note editor, the image
// view or the empty view. The editors are handed in, so the pane works with any editor
// built on OLEditingViewController.
class DetailPane : public QWidget {
    Q_OBJECT
public:
    enum class View { Empty, Entry, Note, Image };

    DetailPane(OLEditingViewController* entryEditor, OLNoteViewController* noteEditor, QWidget* parent = nullptr);

    OLEditingViewController* entryEditor() const { return m_entryEditor; }
    OLNoteViewController* noteEditor() const { return m_noteEditor; }
    QWidget* noEntryView() const { return m_noEntryView; }
    QWidget* imageView() const;
    OLImageViewController* imageViewController() const { return m_imageView; }

    View currentView() const { return m_view; }
    QWidget* currentDataView() const;

    void showEntryView();
    void showNoteView();
    // The image entry's picture: its first image attachment.
    void showImageView(const DMEntryPtr& entry);
    void showEmptySelectionView();

private:
    void show(View view, QWidget* widget);

    OLEditingViewController* m_entryEditor;
    OLNoteViewController* m_noteEditor;
    QWidget* m_noEntryView;
    OLImageViewController* m_imageView;
    QStackedLayout* m_stack;
    View m_view = View::Empty;
};
