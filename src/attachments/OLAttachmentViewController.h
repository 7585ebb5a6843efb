#pragma once

#include "platform/datamodel/DMFileAttachment.h"

#include <QSize>
#include <QWidget>

// The base of the three attachment viewers (image, PDF, any other file): the attachment it
// shows, where its window goes, and the export of the attachment to a folder.
class OLAttachmentViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent = nullptr);

    DMFileAttachmentPtr attachment() const { return m_attachment; }
    void setAttachment(const DMFileAttachmentPtr& attachment) { m_attachment = attachment; }
    int windowOriginOffset() const { return m_windowOriginOffset; }
    void setWindowOriginOffset(int offset) { m_windowOriginOffset = offset; }
    // True when the viewer is the content of a window of its own, which it then sizes, places
    // and titles; false when it is part of another window (the main window's image entries).
    bool sizesWindow() const { return m_sizesWindow; }
    void setSizesWindow(bool sizes) { m_sizesWindow = sizes; }

    // Sizes the window to the content (scaled down to the screen when it is too tall) plus
    // the padding, and places it at the offset from the screen's top-left corner.
    void setWindowFrameBasedOnContentSize(QSize content, QSize padding = QSize(0, 0));

    // The attachment's size as the desktop writes byte counts (1024 bytes to the kilobyte).
    QString fileSizeDisplayString() const;
    // Its modification date and time in the user's medium formats.
    QString updatedDisplayString() const;

    // Sets the text that follows the attachment's name in the window title (its size, its
    // page).
    void setWindowSubtitle(const QString& subtitle);
    QString windowSubtitle() const { return m_subtitle; }

public slots:
    // Exports the attachment to a folder the user chooses; a failure is shown as an alert.
    void exportToFile();

protected:
    // Loads the attachment's bytes off the main thread and calls `done` on it, unless this
    // viewer went away first.
    void loadData(std::function<void(bool loaded)> done);

private:
    DMFileAttachmentPtr m_attachment;
    int m_windowOriginOffset = 0;
    bool m_sizesWindow = false;
    QString m_subtitle;
};
