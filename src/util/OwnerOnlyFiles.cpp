/*
 * Keeps files private from two sides: a process-wide mask for what is still to be created, and a
 * walk over known folders that corrects the modes of what exists.
 */
#include "util/OwnerOnlyFiles.h"

#include "util/KeyloftPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFiles {

void restrictNewFiles() {
    ::umask(077);
}

void tighten(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat() looks at a link itself, not its target, so a link reaches the final else and is
    // skipped. A missing path ends here too.
    if (::lstat(native.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    mode_t wanted = 0;
    if (S_ISDIR(info.st_mode))
        wanted = 0700;
    else if (S_ISREG(info.st_mode))
        wanted = 0600;
    else
        return;
    // The mask 07777 includes the special bits, so a folder with mode 02700 is also reset to 0700.
    if ((info.st_mode & 07777) != wanted)
        ::chmod(native.constData(), wanted);
}

namespace {
void tightenTree(const QString& root) {
    tighten(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tighten(it.next());
}
} // namespace

void tightenExisting() {
    tightenTree(KeyloftPaths::applicationSupportDirectory());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    tightenTree(config + QStringLiteral("/Keyloft"));
    tighten(config + QStringLiteral("/QtProject.conf"));
}

} // namespace OwnerOnlyFiles
