#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: one application object for the whole run, and a scratch
// folder that lives as long as the process.
namespace FuzzSupport {

// Makes the QCoreApplication (test mode on, so nothing reaches the real home) once; the
// shared LLVMFuzzerInitialize calls it.
void initialise();
// Writes `data` to a file of that name in the scratch folder and returns its path.
QString writeInput(const QString& name, const uint8_t* data, size_t size);
// A new empty folder below the scratch folder; the previous one of the same name is removed.
QString freshFolder(const QString& name);

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace FuzzSupport
