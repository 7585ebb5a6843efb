#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QUrl>

// The on-disk form of the database document: a folder holding `Properties` (an XML property list
// with the document's name) and the encrypted database `orlith.db`.
namespace OLDocumentPackage {

enum ErrorCode { ReadError = 1, WriteError = 2 };

QString errorDomain();        // the application identifier with an errors component
QString fileName();           // the package's name in the database folder
QString legacyFileName();     // the name older versions used
QString propertiesFileName(); // "Properties"
QString databaseFileName();   // "orlith.db"
QString documentNameKey();    // "DocumentName"

// The database file in the package at `packageURL`; empty when there is no package.
QString databaseFilePath(const QUrl& packageURL);

// Reads the document name from the package at `packagePath`. The database file is not looked at.
// Fails with ReadError when the path is not a folder, has no `Properties` or cannot be parsed.
bool read(const QString& packagePath, QString* documentName, Error* error = nullptr);

// Writes `Properties` into the package (made when missing). When `databasePath` names an existing
// file outside the package, it is copied in as `orlith.db`. Fails with WriteError.
bool write(const QString& packagePath, const QString& documentName, const QString& databasePath,
           Error* error = nullptr);

} // namespace OLDocumentPackage
