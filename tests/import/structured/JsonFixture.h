#pragma once

#include "platform/foundation/Error.h"
#include "import/structured/JsonDecodingError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// Fixture files for the loaders: a valid document, and the same document with one member
// changed by raw JSON text, so that numbers beyond what QJsonValue holds can be written.
class JsonFixture {
public:
    // `json` must parse; the fixture is its root object.
    explicit JsonFixture(const QByteArray& json);

    QByteArray text() const;
    // The document with the member `key` of the object at `objectPath` ("a/0/b", empty for the
    // root) set to the raw JSON `rawValue`, or removed when `rawValue` is empty.
    QByteArray withMember(const QString& objectPath, const QString& key, const QByteArray& rawValue) const;

    // Writes `text` into a new file of the temporary folder and returns its path.
    QString write(const QByteArray& text);

private:
    QJsonObject m_root;
    QTemporaryDir m_folder;
    int m_files = 0;
};

// Tables of changed fixtures: the columns objectPath, key and rawValue (see withMember), and
// for failures the error's code and codingPath.
void addChangeColumns();
void addChange(const char* name, const QString& objectPath, const QString& key, const QByteArray& rawValue);
void addFailureColumns();
void addFailure(const char* name, const QString& objectPath, const QString& key, const QByteArray& rawValue,
                JsonDecodingErrorCode code, const QString& codingPath);

// For the current row of such a table: the changed fixture, written to a file; and the row's
// expected error compared with a loader's `error`.
QString writeChangedRow(JsonFixture& fixture);
void compareRowError(const Error& error);

// Compares a loader's error with a decoding error of `code` at `codingPath` (QCOMPARE inside).
void compareDecodingError(const Error& error, JsonDecodingErrorCode code, const QString& codingPath);
