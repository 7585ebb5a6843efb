#pragma once

#include <QList>
#include <QUrl>

// The owner of the attachments drop target: takes the file addresses dropped on it.
class OLEntryViewAttachmentDragging {
public:
    virtual ~OLEntryViewAttachmentDragging() = default;
    virtual void receivedDraggedFileURLs(const QList<QUrl>& urls) = 0;
};
