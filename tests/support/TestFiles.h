#pragma once

// Reading, writing and listing the files a test makes.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestFiles {

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readAll(const QString& path);

// Writes `bytes` to `path`, making its folder first; fails the running test when the file
// cannot be opened.
void writeFile(const QString& path, const QByteArray& bytes);

enum class FolderMarks { None, Slash };
// Every file and folder under `root` (hidden ones too), as its path relative to `root`, sorted;
// with FolderMarks::Slash a folder's path ends with "/".
QStringList tree(const QString& root, FolderMarks marks = FolderMarks::None);

} // namespace TestFiles
