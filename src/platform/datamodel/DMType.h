#pragma once

#include "platform/datamodel/DMMode.h"

#include <QList>
#include <QSharedPointer>

class DMType;
using DMTypePtr = QSharedPointer<DMType>;

// A label: the name of a field, with the mode its values use and whether they are masked.
class DMType : public DataModel {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool is_masked READ isMasked WRITE setMasked NOTIFY maskedChanged)
    Q_PROPERTY(int frequency READ frequency)
public:
    explicit DMType(QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    int mode() const { return m_mode; }
    void setMode(int mode);
    DMModePtr modeObject() const { return DMMode::modeWithValue(m_mode); }
    bool isMasked() const { return m_masked; }
    void setMasked(bool masked);
    // Number of fields that carry the label; valid after setupUsageCount or getTypes.
    int frequency() const { return m_frequency; }
    void setupUsageCount();
    // Values of this label can be opened (addresses, mail, phone numbers).
    bool isLaunchable() const;

    void load() override;

    static QList<DMTypePtr> getTypes();
    static QList<DMTypePtr> getTypesAlphabeticalSort() { return getTypes(); }
    static DMTypePtr typeWithKey(const QString& key);
    // Found by name, or made (plain text, unmasked) and saved. Never null.
    static DMTypePtr typeWithName(const QString& name);
    // Found by name and masking, or made in plain-text mode with that masking and saved.
    static DMTypePtr typeWithName(const QString& name, bool masked);
    static DMTypePtr typeIfExistsWithName(const QString& name, int mode, bool masked);
    static DMTypePtr findOrCreateTypeWithName(const QString& name, int mode, bool masked);
    static DMTypePtr createTypeNamed(const QString& name, int mode, bool masked);
    static int getCountForType(const DMType& type);
    // Moves every field of `from` to `into` and deletes `from`.
    static void mergeLabel(DMType& from, DMType& into);

    static DMTypePtr fromRow(const QVariantMap& row, const QString& prefix = {});

signals:
    void nameChanged(const QString& name);
    void modeChanged(int mode);
    void maskedChanged(bool masked);

protected:
    QString tableName() const override { return QStringLiteral("types"); }
    void writeRecord() override;
    void deleteOwned() override;
    QString applyAttribute(const QString& attribute, const QVariant& value) override;

private:
    static DMTypePtr findOne(const QString& condition, const QVariantList& params);

    QString m_name;
    int m_mode = DMModePlainText;
    bool m_masked = false;
    int m_frequency = 0;
};
