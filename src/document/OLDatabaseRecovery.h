#pragma once

#include "platform/foundation/Error.h"

#include <QObject>
#include <QString>

#include <functional>

class OLDocument;
class OLLoginViewController;
class SealbaseManager;

// The unlock screen's hidden rebuild of a damaged database, for use under the guidance of
// support: a new database is made next to the old one with the typed master password, the
// categories, entries, fields and labels are copied into it, the new file takes the standard
// place and the old one is kept as "orlith-corrupt.db". Everything runs on the main thread.
class OLDatabaseRecovery : public QObject {
    Q_OBJECT
public:
    static inline const QString NewDatabaseName = QStringLiteral("new-orlith.db");
    static inline const QString CorruptDatabaseName = QStringLiteral("orlith-corrupt.db");

    OLDatabaseRecovery(OLDocument* document, OLLoginViewController* loginViewController, QObject* parent = nullptr);

    // Moves the file at `from` over `to`; replaceable for tests.
    using FileMover = std::function<Error(const QString& from, const QString& to)>;
    void setFileMover(FileMover mover) { m_moveFile = std::move(mover); }

    // The unlock screen's action: only while Ctrl and Alt are held, after a confirmation.
    void recoverDb();
    // The rebuild with the password in the unlock screen's field.
    void performRecovery();

signals:
    // A rebuild ended; on success the new database is in the standard place.
    void recoveryFinished(bool success);

private:
    bool copyTables(SealbaseManager* target, const QString& damagedPath, const QString& password, Error* error);
    bool replaceFiles(const QString& databasePath, const QString& newPath, Error* error);
    void alert(const QString& message, const QString& informative, int style) const;

    OLDocument* m_document;
    OLLoginViewController* m_loginViewController;
    FileMover m_moveFile;
};
