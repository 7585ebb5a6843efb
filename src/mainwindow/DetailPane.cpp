/*
 * Switches the pane between the entry editor, note editor, image view and empty view, stacked in
 * one layout so that a single one shows. The public show methods end in show(), which keeps m_view
 * and the visible widget in step. Only the image view is loaded here; the editors are merely
 * brought to the front.
 */
#include "mainwindow/DetailPane.h"

#include "editor/OLEditingViewController.h"
#include "attachments/OLImageViewController.h"
#include "editor/OLNoteViewController.h"

#include <QLabel>
#include <QStackedLayout>

DetailPane::DetailPane(OLEditingViewController* entryEditor, OLNoteViewController* noteEditor, QWidget* parent)
    : QWidget(parent), m_entryEditor(entryEditor), m_noteEditor(noteEditor), m_noEntryView(new QLabel(this)),
      m_imageView(new OLImageViewController(DMFileAttachmentPtr(), this)), m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("splitViewEntryPanel"));
    auto* empty = static_cast<QLabel*>(m_noEntryView);
    empty->setObjectName(QStringLiteral("noEntryView"));
    empty->setText(tr("No Entry Selected"));
    empty->setAlignment(Qt::AlignCenter);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    // Adding a widget to the stack makes it a child of this pane, so the pane also deletes the
    // editors handed in.
    m_stack->addWidget(m_noEntryView);
    m_stack->addWidget(m_entryEditor);
    m_stack->addWidget(m_noteEditor);
    m_stack->addWidget(m_imageView);
    m_stack->setCurrentWidget(m_noEntryView);
}

QWidget* DetailPane::currentDataView() const {
    return m_stack->currentWidget();
}

void DetailPane::showEntryView() {
    show(View::Entry, m_entryEditor);
}

void DetailPane::showNoteView() {
    show(View::Note, m_noteEditor);
}

QWidget* DetailPane::imageView() const {
    return m_imageView;
}

// Takes the first attachment whose fileType() is 0. A null entry, or one without such an
// attachment, passes a null picture on to the image view.
void DetailPane::showImageView(const DMEntryPtr& entry) {
    DMFileAttachmentPtr picture;
    if (entry)
        for (const DMFileAttachmentPtr& attachment : entry->attachments())
            if (attachment->fileType() == 0) {
                picture = attachment;
                break;
            }
    // Editing ends and the undo steps are dropped while the old picture is still set, so no step
    // carries over to the new one.
    if (m_imageView->isEditing())
        m_imageView->stopEditing();
    m_imageView->undoStack()->clear();
    m_imageView->setAttachment(picture);
    m_imageView->load();
    show(View::Image, m_imageView);
}

void DetailPane::showEmptySelectionView() {
    show(View::Empty, m_noEntryView);
}

void DetailPane::show(View view, QWidget* widget) {
    // Recorded before the switch, so that code reacting to the layout's change reads the new view.
    m_view = view;
    if (m_stack->currentWidget() != widget)
        m_stack->setCurrentWidget(widget);
}
