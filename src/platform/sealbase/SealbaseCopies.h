#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SealbaseVfs.h"

#include <QString>

#include <functional>

class SealbaseFileHeader;

// The sealed files beside a database: keying a file from its header, writing a new header,
// copying an open database into a new sealed file, and the copies a rekey, upgrade, restore
// or backup writes next to their target (and removes again after a crash).
namespace SealbaseCopies {

// Where a rekey, a restore and an upgrade of the database at `path` write their copies.
QString rekeyPathFor(const QString& path);
QString restorePathFor(const QString& path);
QString upgradePathFor(const QString& path);
QString journalPathFor(const QString& path);

// A sealed file and everything SQLite and the VFS keep beside it.
void removeWithCompanions(const QString& path);

// A file that exists with content; an empty file (a failed earlier creation) does not count.
bool hasContent(const QString& path);

// Marks a copy being written by this process, so that no sweep takes it for a leftover.
class InProgress {
public:
    explicit InProgress(const QString& path);
    ~InProgress();
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    QString m_path;
};

// Removes what a killed rekey, upgrade, restore or backup left in `folder`: sealed files
// named *.rekey, *.upgrade, *.restore or *.partial, and their journals.
void sweepLeftovers(const QString& folder);

// Verifies `password` against the header of `file` and derives its key.
Error keyFor(const QString& file, const SecureBytes& password, SecureBytes* out,
             SealbaseFileHeader* headerOut = nullptr);

// Writes a new header for `file` under `password` with `kdfIterations`. A copy of an open
// database carries on `lineage` (its identity and counter).
Error createHeader(const QString& file, const SecureBytes& password, SecureBytes* out, int kdfIterations,
                   const SealbaseVfs::Version* lineage = nullptr);

// The key of the sealed file at `path` to attach: a missing (or empty) file is created under
// `password` with `kdfIterations`. `isNew` tells whether it has no page yet.
Error keyForAttached(const QString& path, const SecureBytes& password, int kdfIterations, SecureBytes* key,
                     bool* isNew);

// Replaces the sealed file at `target` by a copy of the file at `source` (written beside it
// and renamed over it). A journal left by the old file is removed first, so that it is
// never played onto the copy; when it cannot be, nothing changes.
Error replaceWithCopyOf(const QString& source, const QString& target);

// Copies the database open on `source` page by page (a consistent snapshot) into a new sealed
// file at `file` under `password`; the file is synced to disk. On failure nothing is left.
// The copy carries on `lineage`, by default the source's. `progress` (may be null) hears
// after each batch of copied pages.
Error copyInto(sqlite3* source, const QString& file, const SecureBytes& password, SecureBytes* keyOut,
               int kdfIterations, const std::function<void(int, int)>* progress,
               const SealbaseVfs::Version* lineage = nullptr);

// The identity of a format 1 file rewritten in the current format: it follows from the old
// file's salt, so that an older copy of the old file, upgraded again, is still known as older.
SealbaseVfs::Version upgradeLineage(const SealbaseFileHeader& old);

} // namespace SealbaseCopies
