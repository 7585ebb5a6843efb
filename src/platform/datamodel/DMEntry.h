#pragma once

#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMFileAttachment.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSharedPointer>

class DMCategory;
class DMEntry;
class DMEntryFieldValueDelegate;
using DMCategoryPtr = QSharedPointer<DMCategory>;
using DMEntryPtr = QSharedPointer<DMEntry>;

// Column list and joins of every entry fetch; completes "SELECT %1 WHERE ...". The entry
// table is "e", its category "c" (LEFT JOIN: entries without a category stay in), its
// touched history "et".
extern const QString DMEntrySelect;

// An entry (type 0), a note (1) or an image (2), with its fields in display order and its
// attachments. Saving writes the fields and attachments with it, in one transaction.
class DMEntry : public DataModel {
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool is_favorite READ isFavorite WRITE setFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY hasAttachmentsChanged)
    Q_PROPERTY(QDateTime touchedDate READ touchedDate NOTIFY touchedDateChanged)
    Q_PROPERTY(QString image READ image WRITE setImage)
public:
    enum EntryType { EntryTypeEntry = 0, EntryTypeNote = 1, EntryTypeImage = 2 };
    static constexpr int RecentEntriesLimit = 25;

    explicit DMEntry(int type = EntryTypeEntry, QObject* parent = nullptr);
    // A new note holding `text`, named after its first line.
    static DMEntryPtr entryWithNote(const QString& text);
    // A new entry holding a Keyloft Cloud account: its e-mail, password and server.
    static DMEntryPtr entryWithCloudUser(const QString& email, const QString& password, const QString& hostname);

    int type() const { return m_type; }
    void setType(int type);
    bool isNote() const { return m_type == EntryTypeNote; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite);
    QString image() const { return m_image; }
    void setImage(const QString& image);
    QString category_id() const { return m_categoryId; }
    void setCategory_id(const QString& categoryKey);
    DMCategoryPtr category() const; // loaded on first use; null without a category
    void setCategory(const DMCategoryPtr& category);
    QString touched_at() const { return m_touchedAt; }
    QDateTime touchedDate() const { return dateFromTimestamp(m_touchedAt); }
    bool hasAttachments() const;

    // Fields, in display order (index = idx).
    const QList<DMFieldPtr>& fields() const { return m_fields; }
    void setFields(const QList<DMFieldPtr>& fields);
    void addFieldObject(const DMFieldPtr& field);
    void insertFieldObject(const DMFieldPtr& field, int index);
    void removeFieldObjectAtIndex(int index);
    void moveField(int from, int to);
    // Puts back a field taken out with removeFieldObjectAtIndex (an undone removal): a
    // deletion not yet saved is dropped; a row that a save in between deleted is written
    // again on the next save.
    void restoreFieldObject(const DMFieldPtr& field, int index);
    DMFieldPtr noteField() const; // a note's text field

    const QList<DMFileAttachmentPtr>& attachments() const { return m_attachments; }
    void addAttachment(const DMFileAttachmentPtr& attachment);
    void removeAttachment(const DMFileAttachmentPtr& attachment);

    void setFieldDelegate(DMEntryFieldValueDelegate* delegate) { m_fieldDelegate = delegate; }

    void load() override;
    void loadBase();
    void loadAssociations();
    bool loadedAssociations() const { return m_loadedAssociations; }

    // Records that the user looked at the entry now.
    void updateTouchedHistory();
    // Index of the first field whose value or label contains `text` (case-insensitive), or -1.
    int firstIndexMatchOfFieldLikeText(const QString& text) const;

    // A new entry with the same content (fields and attachments copied, new keys).
    DMEntryPtr copy();

    static DMEntryPtr entryWithKey(const QString& key);
    static QList<DMEntryPtr> getEntries();
    static QList<DMEntryPtr> getFavorites();
    static QList<DMEntryPtr> getRecentEntries();
    // `condition` is code-owned SQL (with its own ORDER BY); never user text.
    static QList<DMEntryPtr> getEntriesWhere(const QString& condition);
    // `sql` is built on DMEntrySelect by code; values go in `params`.
    static QList<DMEntryPtr> getEntriesWithSQL(const QString& sql, const QVariantList& params = {});
    static qint64 count();
    static QList<DMEntryPtr> searchEntriesForStringByFavorite(const QString& text, bool withinEntries, bool fields,
                                                              bool labels);
    static QList<DMEntryPtr> searchEntriesForStringByFavoriteNoNotesExcludingEmptyEntries(const QString& text);

    // The entry of a row keyed by column name (stored, its associations not loaded).
    static DMEntryPtr fromRow(const QVariantMap& row);

signals:
    void nameChanged(const QString& name);
    void favoriteChanged(bool favorite);
    void hasAttachmentsChanged(bool hasAttachments);
    void touchedDateChanged(const QDateTime& touched);
    void fieldsChanged();

protected:
    QString tableName() const override { return QStringLiteral("entries"); }
    void writeRecord() override;
    void deleteOwned() override;
    QString applyAttribute(const QString& attribute, const QVariant& value) override;

private:
    friend class DMPasteboard;
    friend class DMEntryFetch; // reads stored rows into entries
    void adoptField(const DMFieldPtr& field);
    void renumberFields();
    void applyBase(const DMEntry& other);
    void setHasAttachmentsFlag(bool has);

    int m_type = EntryTypeEntry;
    QString m_name;
    bool m_favorite = false;
    QString m_image;
    QString m_categoryId;
    mutable DMCategoryPtr m_category;
    QString m_touchedAt;
    bool m_hasAttachments = false;
    bool m_loadedAssociations = false;
    QList<DMFieldPtr> m_fields;
    QList<DMFieldPtr> m_removedFields;
    QList<DMFileAttachmentPtr> m_attachments;
    QList<DMFileAttachmentPtr> m_removedAttachments;
    DMEntryFieldValueDelegate* m_fieldDelegate = nullptr;
};
