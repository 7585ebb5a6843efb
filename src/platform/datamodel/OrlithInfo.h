#pragma once

#include <QString>
#include <QVariantMap>

class SealbaseManager;

// Figures for the database information window.
class OrlithInfo {
public:
    static inline const QString OrlithInfoKeyDatabaseSize = QStringLiteral("OrlithInfoKeyDatabaseSize");
    static inline const QString OrlithInfoKeyCategoryCount = QStringLiteral("OrlithInfoKeyCategoryCount");
    static inline const QString OrlithInfoKeyEntryCount = QStringLiteral("OrlithInfoKeyEntryCount");
    static inline const QString OrlithInfoKeyFieldCount = QStringLiteral("OrlithInfoKeyFieldCount");
    static inline const QString OrlithInfoKeyImageCount = QStringLiteral("OrlithInfoKeyImageCount");

    // Size in bytes (qint64) and the counts; empty when the database is not open.
    static QVariantMap dictionaryForManager(SealbaseManager* manager);
};
