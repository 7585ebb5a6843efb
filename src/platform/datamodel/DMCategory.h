#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QList>
#include <QSharedPointer>

// A category of entries, with its icon file name.
class DMCategory : public DataModel {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
public:
    static inline const QString DefaultImage = QStringLiteral("category_default");

    explicit DMCategory(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString image() const { return m_image; }
    void setImage(const QString& image);
    bool hasCustomIcon() const { return !m_image.isEmpty() && m_image != DefaultImage; }

    // The category's entries; loaded by loadAssociations.
    const QList<DMEntryPtr>& entries() const { return m_entries; }
    void setEntries(const QList<DMEntryPtr>& entries) { m_entries = entries; }
    void load() override;
    void loadAssociations();
    bool loadedAssociations() const { return m_loadedAssociations; }

    // save() also saves the loaded entries that are dirty; this writes the row alone.
    void saveWithoutAssociations();

    static QList<DMCategoryPtr> getCategories();
    static DMCategoryPtr categoryWithKey(const QString& key);
    // Found by exact name, or made and saved (inside the caller's transaction, if one is
    // open). One name gives one category; the empty name is a name too.
    static DMCategoryPtr categoryWithName(const QString& name);
    static qint64 count();
    static DMCategoryPtr fromRow(const QVariantMap& row);
    // A new category with the same name and icon and copies of its entries.
    DMCategoryPtr copy();

signals:
    void nameChanged(const QString& name);
    void imageChanged(const QString& image);

protected:
    QString tableName() const override { return QStringLiteral("categories"); }
    void writeRecord() override;
    void deleteOwned() override;
    QString applyAttribute(const QString& attribute, const QVariant& value) override;

private:
    friend class DMPasteboard;
    void writeRow();

    QString m_name;
    QString m_image;
    QList<DMEntryPtr> m_entries;
    bool m_loadedAssociations = false;
    bool m_writeAssociations = true;
};
