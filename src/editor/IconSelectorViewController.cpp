/*
 * Fills a popup grid from a property list of icon names and tells the delegate which entry was
 * clicked. The constructor loads the names if they are not loaded yet, makes an item for each with
 * a tooltip, and queues the images for later. The names and the manifest path are statics shared
 * by all instances, so a second popup reuses what the first one read.
 */
#include "editor/IconSelectorViewController.h"

#include "editor/IconSelectorView.h"
#include "editor/OLIconImage.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

// Outside any namespace: the macro declares the resource's own initialiser.
static void initEditorResources() {
    Q_INIT_RESOURCE(editor);
}

namespace {
constexpr int GridColumns = 5;
constexpr int GridRows = 4;
constexpr int ImageSize = 48;

QString& manifestPathSlot() {
    static QString path;
    return path;
}

// Absent means no usable manifest has been read, so loading is tried again; an empty list counts
// as loaded.
std::optional<QStringList>& iconListSlot() {
    static std::optional<QStringList> list;
    return list;
}
} // namespace

IconSelectorViewController::IconSelectorViewController(QWidget* parent)
    : QWidget(parent, Qt::Popup), m_collectionView(new IconSelectorView(this)), m_items(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("IconSelector"));
    // Closing deletes the popup, so a pointer to it must not be used after a choice or a click
    // outside.
    setAttribute(Qt::WA_DeleteOnClose);
    m_collectionView->setModel(m_items);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_collectionView);
    // Comes to 5 * 64 + 20 + 24 = 364 wide and 4 * 64 + 20 = 276 high.
    resize(GridColumns * IconSelectorView::ItemSize + 2 * IconSelectorView::Inset + 24,
           GridRows * IconSelectorView::ItemSize + 2 * IconSelectorView::Inset);
    connect(m_collectionView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { didSelectItemsAtIndexes({index.row()}); });
    loadIconNames();
    fillItems();
}

QString IconSelectorViewController::manifestPath() {
    if (manifestPathSlot().isEmpty()) {
        // A resource linked in from a static library is not registered until this runs, so it
        // comes before the path is handed out.
        initEditorResources();
        return QStringLiteral(":/editor/OLIconFilesManifest.plist");
    }
    return manifestPathSlot();
}

void IconSelectorViewController::setManifestPath(const QString& path) {
    manifestPathSlot() = path;
    iconListSlot().reset();
}

std::optional<QStringList> IconSelectorViewController::iconNames() {
    return iconListSlot();
}

// A missing or malformed manifest leaves the list absent, to be tried again next time.
void IconSelectorViewController::loadIconNames() {
    if (iconListSlot())
        return;
    const QString path = manifestPath();
    if (!QFile::exists(path))
        return;
    Error error;
    const QVariant root = PropertyList::readFile(path, &error);
    if (error || root.typeId() != QMetaType::QVariantMap)
        return;
    const QVariant value = root.toMap().value(IconFilesKey);
    if (value.typeId() != QMetaType::QVariantList)
        return;
    // Collected locally, so that an entry that is not a string leaves the shared list absent
    // instead of half filled.
    QStringList names;
    for (const QVariant& name : value.toList()) {
        if (name.typeId() != QMetaType::QString)
            return;
        names.append(name.toString());
    }
    iconListSlot() = names;
}

void IconSelectorViewController::fillItems() {
    m_names = iconNames().value_or(QStringList());
    m_items->clear();
    for (const QString& name : std::as_const(m_names)) {
        auto* item = new QStandardItem;
        item->setEditable(false);
        item->setToolTip(OLIconImage::imageNameForEntry(name));
        m_items->appendRow(item);
    }
    // The images come after the items are handed out, on a later turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // The popup is the context of the queued call, so Qt drops the call if the popup is
            // destroyed first.
            for (int row = 0; row < m_items->rowCount() && row < m_names.size(); ++row)
                m_items->item(row)->setData(
                    OLIconImage::imageNamed(OLIconImage::imageNameForEntry(m_names.at(row)), ImageSize),
                    Qt::DecorationRole);
        },
        Qt::QueuedConnection);
}

int IconSelectorViewController::numberOfItems() const {
    return int(m_names.size());
}

void IconSelectorViewController::didSelectItemsAtIndexes(const QList<int>& rows) {
    // Without a valid row or a delegate nothing is reported, but the popup still closes.
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < m_names.size() && m_delegate)
        m_delegate->selectedImageWithImageName(m_names.at(rows.first()));
    m_collectionView->clearSelection();
    close();
}

void IconSelectorViewController::showRelativeTo(QWidget* anchor) {
    if (anchor) {
        const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
        // Puts the right edge at the anchor's left and levels the middles: a 364 x 276 popup for a
        // 40-high anchor at 500,300 goes to 136,182.
        move(corner.x() - width(), corner.y() + anchor->height() / 2 - height() / 2);
    }
    show();
    m_collectionView->setFocus();
}
