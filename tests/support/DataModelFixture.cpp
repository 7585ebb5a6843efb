/*
 * Sets up a database for a test and makes it the current one for DMSql and DMSession; the
 * destructor undoes this in reverse order. A setup step that fails ends the program through
 * qFatal, so a test never runs on a half-made database. makeEntry() saves through whatever
 * database is current, so it needs a living fixture.
 */
#include "support/DataModelFixture.h"

#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/OrlithSchemaManager.h"

#include <QTest>

#include <sqlite3.h>

DataModelFixture::DataModelFixture(bool initialData) {
    m_manager = std::make_unique<SealbaseManager>(m_dir.filePath(QStringLiteral("orlith.db")));
    m_manager->setKdfIterations(1000); // quick key derivation for tests
    Error error;
    if (!m_manager->createKeyloftDatabaseWithPassword(QStringLiteral("fixture password"), &error))
        qFatal("cannot create the test database: %s", qPrintable(error.toString()));
    OrlithSchemaManager schema(m_manager.get());
    if (!schema.migrate(OrlithSchemaManager::CurrentSchemaVersion, &error) ||
        (initialData && !schema.installInitialData(&error)))
        qFatal("cannot prepare the test database: %s", qPrintable(error.toString()));
    DMSql::setDatabase(m_manager.get());
    DMSession::setCurrent(&session);
    // Set only after the schema and initial data are in place, so their rows aren't counted. The
    // hook keeps a bare pointer to this object, so the fixture must not move.
    sqlite3_update_hook(
        m_manager->handle(),
        [](void* self, int, const char*, const char* table, sqlite3_int64) {
            // Changes to tables outside the schema's list are ignored.
            static const QStringList records = DMSchema::tableNames();
            if (records.contains(QString::fromUtf8(table)))
                ++static_cast<DataModelFixture*>(self)->m_recordChanges;
        },
        this);
}

DataModelFixture::~DataModelFixture() {
    DMSession::setCurrent(nullptr);
    DMSql::setDatabase(nullptr);
    m_manager->reallyCloseDatabase();
}

QString DataModelFixture::path() const {
    return m_manager->databasePath();
}

DMEntryPtr makeEntry(const QString& name, const DMCategoryPtr& category, const QList<QPair<QString, QString>>& fields,
                     bool favorite) {
    auto entry = DMEntryPtr::create();
    entry->setName(name);
    entry->setCategory(category);
    entry->setFavorite(favorite);
    for (const auto& [label, value] : fields) {
        // The label picks the type by name, and the fields are added in the order given.
        auto field = DMFieldPtr::create(DMType::typeWithName(label));
        field->setValue(value);
        entry->addFieldObject(field);
    }
    entry->setEndSessionWhenSaving(false);
    entry->save();
    return entry;
}
