/*
 * Gives the attachment viewers their shared window placement, title, display texts, export and
 * loading. Placement and titling act on window(), the top-level widget around the viewer, and are
 * skipped unless the viewer was told that it sizes its window. That flag and the origin offset
 * therefore have to be set before a subclass asks for either.
 */
#include "attachments/OLAttachmentViewController.h"

#include "platform/foundation/MainThread.h"
#include "attachments/OLAttachmentExporter.h"
#include "attachments/OLAttachmentWindowSizing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QScreen>

OLAttachmentViewController::OLAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent)
    : QWidget(parent), m_attachment(std::move(attachment)) {}

void OLAttachmentViewController::setWindowFrameBasedOnContentSize(QSize content, QSize padding) {
    if (!m_sizesWindow)
        return;
    QWidget* frame = window();
    QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    const QWidget* main = QApplication::activeWindow();
    // A newly opened window follows the active one to its screen; when this window is itself
    // active, or none is, its own screen counts.
    if (main && main != frame && main->screen())
        screen = main->screen();
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // The title bar height is passed as 0 because resize() sets the size without the window
    // decoration.
    const QRect placed = OLAttachmentWindowSizing::windowFrame(content, padding, 0, visible, m_windowOriginOffset);
    frame->resize(placed.size());
    frame->move(placed.topLeft());
}

QString OLAttachmentViewController::fileSizeDisplayString() const {
    // One decimal at most and units of 1024: 1536 bytes read as 1.5 kilobytes, with the locale's
    // decimal sign.
    return m_attachment ? QLocale().formattedDataSize(m_attachment->size(), 1, QLocale::DataSizeTraditionalFormat)
                        : QString();
}

QString OLAttachmentViewController::updatedDisplayString() const {
    if (!m_attachment)
        return QString();
    const QDateTime date = m_attachment->modifiedDate().toLocalTime();
    return QLocale().toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QLocale().toString(date.time(), QLocale::ShortFormat);
}

void OLAttachmentViewController::setWindowSubtitle(const QString& subtitle) {
    // Kept even when the title is left alone, so windowSubtitle() answers for an embedded viewer
    // too.
    m_subtitle = subtitle;
    if (!m_sizesWindow)
        return;
    const QString name = m_attachment ? m_attachment->name() : QString();
    window()->setWindowTitle(subtitle.isEmpty() ? name : tr("%1 — %2").arg(name, subtitle));
}

void OLAttachmentViewController::exportToFile() {
    if (!m_attachment)
        return;
    OLAttachmentExporter::exportAttachment(m_attachment, window(), OLAttachmentExporter::alertOnFailure());
}

void OLAttachmentViewController::loadData(std::function<void(bool loaded)> done) {
    if (!m_attachment) {
        // With no attachment, `done` runs at once, before loadData returns.
        done(false);
        return;
    }
    QPointer<OLAttachmentViewController> self(this);
    m_attachment->loadBinaryDataWithCompletion([self, done = std::move(done)](bool loaded) {
        MainThread::post([self, done, loaded] {
            // Tested inside the posted step, as the viewer can still be destroyed between the end
            // of the load and this call.
            if (self)
                done(loaded);
        });
    });
}
