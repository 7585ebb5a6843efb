/*
 * Plain file helpers for tests, built on QFile and QDirIterator; they keep no state between calls.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace TestFiles {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList tree(const QString& root, FolderMarks marks) {
    QStringList items;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool mark = marks == FolderMarks::Slash && it.fileInfo().isDir();
        items << QDir(root).relativeFilePath(path) + (mark ? QStringLiteral("/") : QString());
    }
    // The slash takes part in the order: a folder a and a file a-b sort as a, a-b without marks,
    // but as a-b, a/ with them.
    items.sort();
    return items;
}

} // namespace TestFiles
