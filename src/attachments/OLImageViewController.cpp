/*
 * Shows an image attachment and lets the user replace it while editing. load fetches the bytes and
 * showData decodes them, choosing between the picture and the panel for unreadable data. A new
 * picture comes from the image view through didUpdateImageAndName to replaceImage, which pushes an
 * undo command. The command's undo and redo run the same function, which updates both attachment
 * and view.
 */
#include "attachments/OLImageViewController.h"

#include "platform/datamodel/MVImageDecoding.h"
#include "ui_OLImageViewController.h"

#include <QStyle>
#include <QUndoCommand>

namespace {

// Putting one picture and name in place of another; undo puts the former ones back.
class ChangeImageCommand : public QUndoCommand {
public:
    // The apply function is called by both undo and redo, so whatever it captures must outlive the
    // command. Here that is the controller, which owns the undo stack as a member.
    ChangeImageCommand(std::function<void(const QImage&, const QString&)> apply, QImage before, QString beforeName,
                       QImage after, QString afterName)
        : QUndoCommand(QObject::tr("Change Image")), m_apply(std::move(apply)), m_before(std::move(before)),
          m_beforeName(std::move(beforeName)), m_after(std::move(after)), m_afterName(std::move(afterName)) {}
    void undo() override { m_apply(m_before, m_beforeName); }
    void redo() override { m_apply(m_after, m_afterName); }

private:
    std::function<void(const QImage&, const QString&)> m_apply;
    QImage m_before;
    QString m_beforeName;
    QImage m_after;
    QString m_afterName;
};

} // namespace

OLImageViewController::OLImageViewController(DMFileAttachmentPtr attachment, QWidget* parent)
    : OLAttachmentViewController(std::move(attachment), parent), m_ui(std::make_unique<Ui::OLImageViewController>()) {
    m_ui->setupUi(this);
    QFont hint = m_ui->doubleClickToCopy->font();
    hint.setWeight(QFont::DemiBold);
    m_ui->doubleClickToCopy->setFont(hint);
    m_ui->imageView->setImageViewDelegate(this);
    m_ui->invalidImageFormatStackView->hide();
    m_ui->invalidIcon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(64, 64));
    connect(m_ui->exportButton, &QPushButton::clicked, this, &OLAttachmentViewController::exportToFile);
    // Brings the hint and the image view in line with m_editing, which starts as false.
    applyEditing();
}

OLImageViewController::~OLImageViewController() = default;

OLImageView* OLImageViewController::imageView() const {
    return m_ui->imageView;
}

bool OLImageViewController::showsInvalidImageFormat() const {
    return !m_ui->invalidImageFormatStackView->isHidden();
}

void OLImageViewController::load() {
    m_loaded = false;
    m_ui->spinner->show();
    // The success flag is ignored because showData judges by whether the attachment's data
    // decodes.
    loadData([this](bool) { showData(); });
}

void OLImageViewController::showData() {
    m_ui->spinner->hide();
    // A missing attachment and undecodable data both give a null image and so the same fallback
    // panel.
    const QImage image = attachment() ? MVImageDecoding::readImage(attachment()->data()) : QImage();
    QSize content;
    QSize padding(0, 0);
    if (!image.isNull()) {
        m_ui->invalidImageFormatStackView->hide();
        m_ui->imageView->show();
        m_ui->imageView->setStyleSheet(QStringLiteral("background: black;"));
        m_ui->imageView->setImage(image);
        content = image.size();
        // The picture keeps its size; the row with Export… comes below it.
        padding = QSize(0, m_ui->buttonRow->sizeHint().height() + m_ui->rootLayout->spacing());
    } else {
        m_ui->imageView->setImage(QImage());
        m_ui->imageView->hide();
        m_ui->invalidImageFormatStackView->show();
        m_ui->sizeLabel->setText(fileSizeDisplayString());
        m_ui->updatedLabel->setText(updatedDisplayString());
        // The fallback is sized around the 64x64 icon. A panel 140 high gives a padding of 60x200.
        content = QSize(64, 64);
        padding = QSize(60, m_ui->invalidImageFormatStackView->sizeHint().height() + 60);
    }
    setWindowFrameBasedOnContentSize(content, padding);
    setWindowSubtitle(fileSizeDisplayString());
    // Set before the signal, so that a slot calling isLoaded() gets true.
    m_loaded = true;
    emit loaded();
}

void OLImageViewController::startEditing() {
    m_editing = true;
    applyEditing();
}

void OLImageViewController::stopEditing() {
    m_editing = false;
    applyEditing();
}

// One place for both effects of the mode: the hint's visibility, and whether the image view takes
// double clicks and drops.
void OLImageViewController::applyEditing() {
    m_ui->doubleClickToCopy->setVisible(m_editing);
    m_ui->imageView->setEditable(m_editing);
}

void OLImageViewController::didUpdateImageAndName(const QImage& image, const QString& name) {
    replaceImage(image, name, true);
}

// Without an attachment, or with registerUndo false, the change is applied directly and leaves
// nothing to undo. With no attachment only the view changes.
void OLImageViewController::replaceImage(const QImage& image, const QString& name, bool registerUndo) {
    auto apply = [this](const QImage& picture, const QString& pictureName) {
        if (attachment()) {
            attachment()->setName(pictureName);
            attachment()->setData(MVImageDecoding::jpegData(picture, 90), QStringLiteral("image/jpeg"));
        }
        // setImage does not call the delegate, so undo and redo do not register further commands.
        m_ui->imageView->setImage(picture);
    };
    if (!registerUndo || !attachment()) {
        apply(image, name);
        return;
    }
    // The former picture has to be read before the push, because QUndoStack::push calls redo() at
    // once and that overwrites the attachment's data. The push is therefore what carries out the
    // change.
    const QImage before = MVImageDecoding::readImage(attachment()->data());
    m_undo.push(new ChangeImageCommand(apply, before, attachment()->name(), image, name));
}
