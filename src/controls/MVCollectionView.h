#pragma once

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

#include "controls/OLCollectionItem.h"

// A plain vertical list of item views: one item per object of the content, each a copy of
// the prototype item, stacked from the top at the view's width. columns and rows are kept
// and archived but do not take part in the layout.
class MVCollectionView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariantList content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(OLCollectionItem* itemPrototype READ itemPrototype WRITE setItemPrototype)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int rows READ rows WRITE setRows)
public:
    explicit MVCollectionView(QWidget* parent = nullptr);
    ~MVCollectionView() override;

    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = columns; }
    int rows() const { return m_rows; }
    void setRows(int rows) { m_rows = rows; }

    OLCollectionItem* itemPrototype() const { return m_itemPrototype.get(); }
    // Takes ownership of the prototype.
    void setItemPrototype(OLCollectionItem* prototype);

    QVariantList content() const { return m_content; }
    void setContent(const QVariantList& content);

    QList<OLCollectionItem*> items() const;

    QList<QColor> backgroundColors() const { return m_backgroundColors; }
    void setBackgroundColors(const QList<QColor>& colors) { m_backgroundColors = colors; }

    // A new item for one content object: a copy of the prototype that represents it.
    OLCollectionItem* newItemForRepresentedObject(const QVariant& object) const;
    void setupSubviews();
    void arrangeSubviews();

    // Keyed archive: "columns", "rows", "itemPrototype", "content" and "items". The prototype
    // is written as a reference; reading it back takes a copy, and the items are made afresh
    // from the content.
    void encodeWithCoder(QVariantMap& coder) const;
    void initWithCoder(const QVariantMap& coder);

signals:
    void contentAboutToChange();
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int enclosingScrollHeight() const;

    int m_columns = 0;
    int m_rows = 0;
    std::unique_ptr<OLCollectionItem> m_itemPrototype;
    QVariantList m_content;
    std::vector<std::unique_ptr<OLCollectionItem>> m_items;
    QList<QColor> m_backgroundColors;
    bool m_arranging = false;
};
