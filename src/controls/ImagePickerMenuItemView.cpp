/*
 * Shows a fixed row of image slots and turns mouse and key input into one selected index. New
 * image names only set a flag; the next paint starts the loads on a shared thread pool, and each
 * result is posted back to the GUI thread, which alone touches the widgets. A generation counter
 * ties a result to the list it was loaded for, so late results of an earlier list are dropped.
 * Hover, clicks and keys all go through setSelectedIndex, and a pick ends in sendAction, which
 * triggers the action and then closes the menu.
 */
#include "controls/ImagePickerMenuItemView.h"

#include "controls/OLThumbnailImage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QThreadPool>
#include <QWheelEvent>

namespace {
// One pool for the thumbnails of every picker, made on first use.
QThreadPool& thumbnailQueue() {
    static QThreadPool pool;
    return pool;
}
} // namespace

ImagePickerMenuItemView::ImagePickerMenuItemView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Hover selection needs move events while no button is held.
    setMouseTracking(true);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);
    for (int slot = 0; slot < SlotCount; ++slot) {
        auto* cell = new QWidget(row);
        cell->setFixedSize(SlotSize, SlotSize);
        auto* image = new QLabel(cell);
        image->setObjectName(QStringLiteral("imageView%1").arg(slot + 1));
        image->setGeometry(0, 0, SlotSize, SlotSize);
        image->setAlignment(Qt::AlignCenter);
        // Labels and cells let mouse events pass, so a slot is found from the position by slotAt,
        // not by events of its own.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* spinner = new QProgressBar(cell);
        spinner->setObjectName(QStringLiteral("spinner%1").arg(slot + 1));
        spinner->setTextVisible(false);
        spinner->setGeometry(4, SlotSize / 2 - 3, SlotSize - 8, 6);
        spinner->setRange(0, 1);
        spinner->hide();
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(cell);
        m_imageViews.append(image);
        m_spinners.append(spinner);
    }
    row->adjustSize();
    // Ten slots of 40, nine gaps of 10 and the margins of 8 and 6 make the row 506 by 52.
    setMinimumSize(row->size());
}

ImagePickerMenuItemView::~ImagePickerMenuItemView() = default;

void ImagePickerMenuItemView::setImageUrls(const QStringList& urls) {
    m_imageUrls = urls;
    m_thumbnailsNeedUpdate = true;
    update();
}

// Stores the index unchecked, with -1 for no selection, and emits even when the value is
// unchanged; callers that want fewer signals compare first.
void ImagePickerMenuItemView::setSelectedIndex(int index) {
    m_selectedIndex = index;
    emit selectedIndexChanged(index);
    update();
}

QString ImagePickerMenuItemView::selectedImageUrl() const {
    // The range is checked here, on reading: with two images, index 3 gives an empty string.
    return m_selectedIndex >= 0 && m_selectedIndex < m_imageUrls.size() ? m_imageUrls.at(m_selectedIndex) : QString();
}

int ImagePickerMenuItemView::slotAt(const QPoint& pos) const {
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QLabel* image = m_imageViews.at(slot);
        if (QRect(image->mapTo(this, QPoint(0, 0)), image->size()).contains(pos))
            return slot;
    }
    return -1;
}

void ImagePickerMenuItemView::updateThumbnails() {
    // Makes the results of loads already queued or running stale; they are not cancelled, only
    // ignored on arrival.
    const unsigned generation = ++m_generation;
    for (QLabel* image : m_imageViews)
        image->clear();
    stopSpinners();
    const bool active = window() && window()->isActiveWindow();
    const int shown = int(std::min<qsizetype>(m_imageUrls.size(), SlotCount));
    for (int slot = 0; slot < shown; ++slot) {
        QProgressBar* spinner = m_spinners.at(slot);
        spinner->show();
        setSpinnerTurning(spinner, active);
        const QString name = m_imageUrls.at(slot);
        // Asks for device pixels: a 40 wide slot at ratio 2 loads 80 pixels, and the ratio set on
        // the pixmap later brings it back to 40.
        const int width = m_imageViews.at(slot)->width() * devicePixelRatio();
        QPointer<ImagePickerMenuItemView> self(this);
        // The worker uses only captured copies and passes the QPointer on without dereferencing
        // it, because the view may be deleted during the load.
        thumbnailQueue().start([self, slot, name, width, generation] {
            const QImage thumbnail = OLThumbnailImage::thumbnailImageWithContentsOfURL(name, width);
            // Posted to the application object's thread, since QPixmap and the widgets belong to
            // the GUI thread. A null image leaves the slot blank, yet thumbnailShown is still
            // emitted.
            QMetaObject::invokeMethod(qApp, [self, slot, thumbnail, generation] {
                if (!self || generation != self->m_generation)
                    return;
                QProgressBar* spinner = self->m_spinners.at(slot);
                self->setSpinnerTurning(spinner, false);
                spinner->hide();
                QPixmap pixmap = QPixmap::fromImage(thumbnail);
                pixmap.setDevicePixelRatio(self->devicePixelRatio());
                self->m_imageViews.at(slot)->setPixmap(pixmap);
                self->m_imageViews.at(slot)->setAccessibleDescription(thumbnail.text(QStringLiteral("Description")));
                emit self->thumbnailShown(slot);
            });
        });
    }
    // The spinners turn once the window is active.
    if (!active && window() && window() != this && m_observedWindow != window()) {
        m_observedWindow = window();
        m_observedWindow->installEventFilter(this);
    }
    m_thumbnailsNeedUpdate = false;
}

// Waits for one activation of the window, then removes itself; a later updateThumbnails in an
// inactive window installs it again.
bool ImagePickerMenuItemView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_observedWindow && event->type() == QEvent::WindowActivate) {
        for (QProgressBar* spinner : m_spinners) {
            // Spinners of finished slots were hidden explicitly and must stay idle. isHidden tells
            // that apart from a spinner that is merely inside a hidden parent.
            if (!spinner->isHidden())
                setSpinnerTurning(spinner, true);
        }
        m_observedWindow->removeEventFilter(this);
        m_observedWindow = nullptr;
    }
    return QWidget::eventFilter(watched, event);
}

void ImagePickerMenuItemView::setSpinnerTurning(QProgressBar* spinner, bool turning) {
    // An empty range is the bar's busy look.
    spinner->setRange(0, turning ? 0 : 1);
    spinner->setProperty("turning", turning);
}

void ImagePickerMenuItemView::stopSpinners() {
    for (QProgressBar* spinner : m_spinners) {
        setSpinnerTurning(spinner, false);
        spinner->hide();
    }
}

void ImagePickerMenuItemView::paintEvent(QPaintEvent* event) {
    // Loading starts here, so a view that is never drawn loads nothing. updateThumbnails clears
    // the flag, so the repaints caused by arriving images do not start the loads again.
    if (m_thumbnailsNeedUpdate)
        updateThumbnails();
    QWidget::paintEvent(event);
    QPainter painter(this);
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (slot != m_selectedIndex)
            continue;
        const QLabel* image = m_imageViews.at(slot);
        // The highlight lies beneath the child labels and shows as a 4 pixel frame, 48 wide around
        // a 40 wide slot. The gap of 10 keeps it off the neighbouring slots.
        const QRect area = QRect(image->mapTo(this, QPoint(0, 0)), image->size()).adjusted(-4, -4, 4, 4);
        painter.fillRect(area, palette().color(QPalette::Highlight));
    }
}

void ImagePickerMenuItemView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_thumbnailsNeedUpdate)
        update();
}

// Hiding leaves the generation as it is, so loads still running place their images in the hidden
// view.
void ImagePickerMenuItemView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopSpinners();
}

void ImagePickerMenuItemView::mouseMoveEvent(QMouseEvent* event) {
    const int slot = slotAt(event->position().toPoint());
    // Moving within one slot emits nothing; moving into a gap gives -1 and clears the selection.
    if (slot != m_selectedIndex)
        setSelectedIndex(slot);
    QWidget::mouseMoveEvent(event);
}

void ImagePickerMenuItemView::leaveEvent(QEvent* event) {
    if (m_selectedIndex != -1)
        setSelectedIndex(-1);
    QWidget::leaveEvent(event);
}

void ImagePickerMenuItemView::mouseReleaseEvent(QMouseEvent* event) {
    // A click on a slot picks it; elsewhere in the view the click picks nothing.
    const int slot = slotAt(event->position().toPoint());
    // Off the slots the index becomes -1, so sendAction beeps and leaves the menu open.
    if (slot != m_selectedIndex)
        setSelectedIndex(slot);
    sendAction();
    event->accept();
}

void ImagePickerMenuItemView::wheelEvent(QWheelEvent* event) {
    QWidget::wheelEvent(event);
    setSelectedIndex(-1);
}

// Modifiers are not looked at. Space is absent because it arrives as text and goes through
// insertText.
ImagePickerMenuItemView::Command ImagePickerMenuItemView::commandForKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
        return Command::MoveRight;
    case Qt::Key_Left:
        return Command::MoveLeft;
    case Qt::Key_Home:
        return Command::MoveToBeginningOfLine;
    case Qt::Key_End:
        return Command::MoveToEndOfLine;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::InsertNewline;
    default:
        return Command::None;
    }
}

void ImagePickerMenuItemView::keyPressEvent(QKeyEvent* event) {
    const Command command = commandForKey(event);
    if (command != Command::None) {
        doCommand(command);
        event->accept();
        return;
    }
    if (event->text() == QLatin1String(" ")) {
        insertText(event->text());
        event->accept();
        return;
    }
    // Everything else (Escape, up and down) is the menu's.
    QWidget::keyPressEvent(event);
}

void ImagePickerMenuItemView::doCommand(Command command) {
    // Three images give 2, twelve give 9, and an empty list gives -1, which Right and End then
    // store as no selection.
    const int last = int(std::min<qsizetype>(m_imageUrls.size(), SlotCount)) - 1;
    switch (command) {
    case Command::MoveRight:
        // From no selection, -1, Right lands on slot 0; on the last image it stays put.
        setSelectedIndex(std::min(m_selectedIndex + 1, last));
        break;
    case Command::MoveLeft:
        setSelectedIndex(std::max(m_selectedIndex - 1, 0));
        break;
    case Command::MoveToBeginningOfLine:
        setSelectedIndex(0);
        break;
    case Command::MoveToEndOfLine:
        setSelectedIndex(last);
        break;
    case Command::InsertNewline:
        sendAction();
        break;
    case Command::None:
        break;
    }
}

void ImagePickerMenuItemView::insertText(const QString& text) {
    if (text == QLatin1String(" "))
        sendAction();
}

void ImagePickerMenuItemView::sendAction() {
    if (m_selectedIndex < 0) {
        QApplication::beep();
        return;
    }
    // Triggered while the index is still set, so a directly connected slot can read
    // selectedImageUrl. The pointer is null once the action has been deleted.
    if (m_menuItem)
        m_menuItem->trigger();
    // The menu that holds the view closes.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(up)) {
            menu->close();
            break;
        }
    }
    update();
}
