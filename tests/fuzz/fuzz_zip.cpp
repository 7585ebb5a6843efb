// The 1PUX archive unpacker: whatever the archive holds, nothing may be written outside the
// destination folder.
#include "FuzzSupport.h"
#include "import/structured/ZipArchiveExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString archive = FuzzSupport::writeInput(QStringLiteral("input.1pux"), data, size);
    const QString outer = FuzzSupport::freshFolder(QStringLiteral("unpack"));
    const QString destination = outer + QStringLiteral("/into");
    QDir().mkpath(destination);
    ZipArchiveExtractor::Limits limits;
    limits.maximumMembers = 64;
    limits.maximumTotalBytes = 1 << 20;
    Error error;
    ZipArchiveExtractor(limits).extractAll(archive, destination, &error);
    // Only "into" may exist beside the destination, and nothing below it may be a link.
    const QStringList beside =
        QDir(outer).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("into")})
        __builtin_trap();
    QDirIterator it(destination, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).isSymLink())
            __builtin_trap();
    return 0;
}
