#pragma once

#include "platform/datamodel/DataModel.h"

#include <QList>
#include <QSharedPointer>

// Field modes: how a label's values are shown and used. The values are stored in the
// `types.mode` and `modes.value` columns and never change.
enum DMModeValue : int {
    DMModePlainText = 0,
    DMModePasswordMode = 1,
    DMModePINMode = 2,
    DMModeNoteMode = 3,
    DMModeDateMode = 4,
    DMModeEmailMode = 5,
    DMModeTOTPMode = 6,
    DMModeURLMode = 7,
    DMModePhoneMode = 8,
    DMModeNumberMode = 9,
};

class DMMode;
using DMModePtr = QSharedPointer<DMMode>;

// A row of the `modes` table.
class DMMode : public DataModel {
    Q_OBJECT
    Q_PROPERTY(int value READ value CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    explicit DMMode(QObject* parent = nullptr);

    int value() const { return m_value; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool isMasked() const { return m_masked; }

    void load() override;

    static QList<DMModePtr> getModes();
    // The stored mode of that value; a standard one made in memory when it is not stored.
    static DMModePtr modeWithValue(int value);
    static DMModePtr defaultMode() { return modeWithValue(DMModePlainText); }

    static QList<int> standardValues();
    static QString standardName(int value);
    static bool isMaskedByDefault(int value);

signals:
    void nameChanged(const QString& name);

protected:
    QString tableName() const override { return QStringLiteral("modes"); }
    void writeRecord() override;

private:
    static DMModePtr fromRow(const QVariantMap& row);

    int m_value = DMModePlainText;
    QString m_name;
    bool m_masked = false;
};
