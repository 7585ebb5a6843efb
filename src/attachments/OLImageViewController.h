#pragma once

#include "attachments/OLAttachmentViewController.h"
#include "attachments/OLImageView.h"

#include <QUndoStack>

#include <memory>

namespace Ui {
class OLImageViewController;
}

// Shows an image attachment; a file that is no readable picture shows a document icon with
// its size and date instead. While editing (an image entry in the main window) the user may
// replace the picture; the replacement is undoable and stored as JPEG. The viewer saves
// nothing itself.
class OLImageViewController : public OLAttachmentViewController, public OLImageViewDelegate {
    Q_OBJECT
public:
    explicit OLImageViewController(DMFileAttachmentPtr attachment, QWidget* parent = nullptr);
    ~OLImageViewController() override;

    bool isEditing() const { return m_editing; }
    void startEditing();
    void stopEditing();

    // Replaces the picture and the attachment's name (undoable as "Change Image").
    void didUpdateImageAndName(const QImage& image, const QString& name) override;

    QUndoStack* undoStack() { return &m_undo; }
    OLImageView* imageView() const;
    bool showsInvalidImageFormat() const;
    // True once the bytes were loaded and shown (or found unreadable).
    bool isLoaded() const { return m_loaded; }

    // Starts loading and showing the attachment's bytes (the window does this when it opens).
    void load();

signals:
    void loaded();

private:
    void applyEditing();
    void showData();
    void replaceImage(const QImage& image, const QString& name, bool registerUndo);

    std::unique_ptr<Ui::OLImageViewController> m_ui;
    QUndoStack m_undo;
    bool m_editing = false;
    bool m_loaded = false;
};
