#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class IconSelectorView;
class QStandardItemModel;

// Told which icon the user chose: the manifest's entry, extension included.
class IconSelectorDelegate {
public:
    virtual ~IconSelectorDelegate() = default;
    virtual void selectedImageWithImageName(const QString& imageName) = 0;
};

// The icon selector: a transient popup (it closes on a click outside it) with a grid of the
// icons the icon manifest lists, in its order. The list is read once per process, on the
// first load that finds a usable manifest.
class IconSelectorViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString IconFilesKey = QStringLiteral("OLIconFilesKey");

    explicit IconSelectorViewController(QWidget* parent = nullptr);

    IconSelectorDelegate* iconSelectorDelegate() const { return m_delegate; }
    void setIconSelectorDelegate(IconSelectorDelegate* delegate) { m_delegate = delegate; }
    IconSelectorView* collectionView() const { return m_collectionView; }

    // Shows the popup beside `anchor`, to its left.
    void showRelativeTo(QWidget* anchor);

    int numberOfItems() const;
    // The user chose the items at these rows; the first one counts.
    void didSelectItemsAtIndexes(const QList<int>& rows);

    // The icon list, or none while no manifest could be read.
    static std::optional<QStringList> iconNames();
    // Reads the manifest unless the list is loaded.
    static void loadIconNames();
    // The manifest (the application's resource unless replaced); replacing forgets the list.
    static QString manifestPath();
    static void setManifestPath(const QString& path);

private:
    void fillItems();

    IconSelectorDelegate* m_delegate = nullptr;
    IconSelectorView* m_collectionView;
    QStandardItemModel* m_items;
    QStringList m_names;
};
