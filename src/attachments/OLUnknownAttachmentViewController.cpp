/*
 * Shows an attachment's size and date, and its content when that passes as text. load fills in the
 * labels and fetches the bytes, then showData lets textOf decide between text view and icon.
 * Opening elsewhere is a separate path: openInAnotherApplication asks, and only the Open action
 * leads to openCopy, which writes the file and hands over its path. The opener is one setting
 * shared by all viewers.
 */
#include "attachments/OLUnknownAttachmentViewController.h"

#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "ui_OLUnknownAttachmentViewController.h"

#include <QDesktopServices>
#include <QPointer>
#include <QStringDecoder>
#include <QStyle>
#include <QUrl>

namespace {

// A static inside the function exists from its first use, whatever the order of static
// initialisation. While it is empty, openCopy uses the desktop's opener.
OLUnknownAttachmentViewController::Opener& opener() {
    static OLUnknownAttachmentViewController::Opener o;
    return o;
}

// The bytes as text when they are valid UTF-8 without NUL; nothing otherwise.
std::optional<QString> textOf(const QByteArray& bytes, const QString& mimeType) {
    // The size is tested first, so larger data is not searched for NUL. Exactly 4 MiB (4194304
    // bytes) still passes.
    if (bytes.size() > OLUnknownAttachmentViewController::MaximumTextSize || bytes.contains('\0'))
        return std::nullopt;
    // The type must also name text: a "text/" prefix, or JSON or XML by exact match.
    if (!mimeType.startsWith(QLatin1String("text/")) && mimeType != QLatin1String("application/json") &&
        mimeType != QLatin1String("application/xml"))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder's call operator returns a lazy result, and converting it to QString does the
    // decoding. hasError() means something only after that.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Empty bytes of a text type return an empty string, not nullopt, so they are shown as an
    // empty text.
    return text;
}

} // namespace

OLUnknownAttachmentViewController::OLUnknownAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent)
    : OLAttachmentViewController(std::move(attachment), parent),
      m_ui(std::make_unique<Ui::OLUnknownAttachmentViewController>()) {
    m_ui->setupUi(this);
    m_ui->textView->hide();
    m_ui->iconLabel->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(64, 64));
    connect(m_ui->openButton, &QPushButton::clicked, this,
            &OLUnknownAttachmentViewController::openInAnotherApplication);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &OLAttachmentViewController::exportToFile);
}

OLUnknownAttachmentViewController::~OLUnknownAttachmentViewController() = default;

void OLUnknownAttachmentViewController::setOpener(Opener o) {
    opener() = std::move(o);
}

bool OLUnknownAttachmentViewController::showsText() const {
    return !m_ui->textView->isHidden();
}

QString OLUnknownAttachmentViewController::shownText() const {
    return m_ui->textView->toPlainText();
}

void OLUnknownAttachmentViewController::load() {
    m_loaded = false;
    // Set before loading starts, so that size and date do not wait for the bytes.
    m_ui->sizeLabel->setText(fileSizeDisplayString());
    m_ui->updatedLabel->setText(updatedDisplayString());
    loadData([this](bool) { showData(); });
}

void OLUnknownAttachmentViewController::showData() {
    const std::optional<QString> text =
        attachment() ? textOf(attachment()->data(), attachment()->mimeType()) : std::nullopt;
    if (text) {
        m_ui->textView->setPlainText(*text);
        m_ui->textView->show();
        m_ui->iconLabel->hide();
        setWindowFrameBasedOnContentSize(QSize(560, 420));
    } else {
        // At least 360x200, and larger where the layout needs it: a hint of 300x240 gives 360x240.
        setWindowFrameBasedOnContentSize(sizeHint().expandedTo(QSize(360, 200)));
    }
    setWindowSubtitle(fileSizeDisplayString());
    m_loaded = true;
    emit loaded();
}

void OLUnknownAttachmentViewController::openInAnotherApplication() {
    if (!attachment())
        return;
    MVMacAlertController alert(
        tr("Open “%1” in another application?").arg(attachment()->name()),
        tr("Keyloft writes an unencrypted copy of the file to a private folder for the other application to open. "
           "The copy is removed when this window closes or Keyloft locks."),
        MVMacAlertController::Warning);
    // The viewer may be gone when the button is pressed, so the action holds a QPointer and not a
    // bare this.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Open"), MVAlertAction::Default, [self = QPointer(this)] {
        if (self)
            self->openCopy();
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(window());
}

// The attachment is checked again because time has passed since the question was asked. The copy
// takes the file name, or the attachment's name when that is empty.
void OLUnknownAttachmentViewController::openCopy() {
    if (!attachment())
        return;
    const QString path = m_copy.write(
        attachment()->filename().isEmpty() ? attachment()->name() : attachment()->filename(), attachment()->data());
    // An empty path means no copy was written, so nothing is opened.
    if (path.isEmpty())
        return;
    if (opener())
        opener()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
