/*
 * Builds changed copies of a JSON document and the test tables that describe the changes. A change
 * walks down to one object, puts a placeholder string there and rebuilds the containers on the way
 * back up; the raw text replaces the placeholder only after serialising. The row helpers fetch
 * columns by name, so those names must stay equal to the ones the column helpers add.
 */
#include "JsonFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QtTest>

namespace {
// Must need no JSON escaping and must not occur as a string in a fixture, since it is found again
// by a plain byte search.
const QString placeholder = QStringLiteral("@@raw value@@");

QJsonValue changed(const QJsonValue& node, QStringList path, const QString& key, bool remove) {
    if (path.isEmpty()) {
        // A missing or non-object node becomes an empty object here, so a path through absent
        // members creates them.
        QJsonObject object = node.toObject();
        if (remove)
            object.remove(key);
        else
            object.insert(key, placeholder);
        return object;
    }
    const QString step = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const int index = step.toInt();
        // Qt's JSON containers hold copies, so the changed element has to be put back. The index
        // must already exist, as replace cannot append.
        array.replace(index, changed(array.at(index), path, key, remove));
        return array;
    }
    QJsonObject object = node.toObject();
    object.insert(step, changed(object.value(step), path, key, remove));
    return object;
}
} // namespace

JsonFixture::JsonFixture(const QByteArray& json) {
    QJsonParseError error;
    m_root = QJsonDocument::fromJson(json, &error).object();
    Q_ASSERT_X(error.error == QJsonParseError::NoError, "JsonFixture", qPrintable(error.errorString()));
}

QByteArray JsonFixture::text() const {
    return QJsonDocument(m_root).toJson(QJsonDocument::Compact);
}

QByteArray JsonFixture::withMember(const QString& objectPath, const QString& key, const QByteArray& rawValue) const {
    const QStringList path = objectPath.isEmpty() ? QStringList() : objectPath.split(QLatin1Char('/'));
    const QJsonObject root = changed(m_root, path, key, rawValue.isEmpty()).toObject();
    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // The quotes go too, so the raw text 1e400 ends up as a bare number. After a removal there is
    // no placeholder and nothing changes.
    json.replace('"' + placeholder.toUtf8() + '"', rawValue);
    return json;
}

QString JsonFixture::write(const QByteArray& text) {
    const QString path = m_folder.filePath(QStringLiteral("export-%1.json").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the fixture file");
    return path;
}

void addChangeColumns() {
    QTest::addColumn<QString>("objectPath");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("rawValue");
}

void addChange(const char* name, const QString& objectPath, const QString& key, const QByteArray& rawValue) {
    QTest::newRow(name) << objectPath << key << rawValue;
}

void addFailureColumns() {
    addChangeColumns();
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("codingPath");
}

void addFailure(const char* name, const QString& objectPath, const QString& key, const QByteArray& rawValue,
                JsonDecodingErrorCode code, const QString& codingPath) {
    // The values must follow the column order: the three change columns, then code and codingPath.
    QTest::newRow(name) << objectPath << key << rawValue << int(code) << codingPath;
}

void compareDecodingError(const Error& error, JsonDecodingErrorCode code, const QString& codingPath) {
    // A failing QCOMPARE returns from this helper only; the calling test goes on.
    QCOMPARE(error.domain(), JSONDecodingErrorDomain);
    QCOMPARE(error.code(), int(code));
    QCOMPARE(error.userInfo().value(QStringLiteral("codingPath")).toString(), codingPath);
    QVERIFY(!error.localizedDescription().isEmpty());
}

QString writeChangedRow(JsonFixture& fixture) {
    QFETCH(QString, objectPath);
    QFETCH(QString, key);
    QFETCH(QByteArray, rawValue);
    return fixture.write(fixture.withMember(objectPath, key, rawValue));
}

void compareRowError(const Error& error) {
    QFETCH(int, code);
    QFETCH(QString, codingPath);
    compareDecodingError(error, JsonDecodingErrorCode(code), codingPath);
}
