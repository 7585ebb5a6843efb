/*
 * Exercises categories, entries, fields, attachments and labels against a real database. Each test
 * builds its own fixture first, because the model's static calls take no database argument and
 * work on the one the fixture has set up. The usual path is to change an object, save it, fetch it
 * again by key and compare, so that the check sees stored rows and not the object in memory.
 * Fetched entries arrive without their parts: loadAssociations brings in fields and attachments,
 * and loadBinaryData then brings in an attachment's bytes.
 */
#include "tst_records.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMPasteboard.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "support/DataModelFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Sorting makes comparisons independent of fetch order, so expected lists are written
// alphabetically and show which entries came back, not their sequence.
QStringList names(const QList<DMEntryPtr>& entries) {
    QStringList list;
    for (const DMEntryPtr& e : entries)
        list << e->name();
    list.sort();
    return list;
}

// A small database: two categories, a note, an uncategorised entry.
struct SmallFixture {
    // Members are initialised in the order they are declared, so the database must stay first: the
    // ones below write to it as they are built. It is also destroyed last, after the records that
    // use it.
    DataModelFixture db;
    DMCategoryPtr work = DMCategory::categoryWithName(QStringLiteral("Work"));
    DMCategoryPtr home = DMCategory::categoryWithName(QStringLiteral("Home"));
    // The final true marks Mail as the favourite, the only one in the fixture.
    DMEntryPtr mail = makeEntry(QStringLiteral("Mail"), work,
                                {{QStringLiteral("Username"), QStringLiteral("ann@example.com")}}, true);
    // The percent sign and the underscore are wildcards in SQL LIKE; the search rows depend on
    // finding them here as plain characters.
    DMEntryPtr bank =
        makeEntry(QStringLiteral("Bank 100%"), home, {{QStringLiteral("Account Number"), QStringLiteral("12_34")}});
    DMEntryPtr loose =
        makeEntry(QStringLiteral("Loose"), {}, {{QStringLiteral("Website"), QStringLiteral("https://x.test")}});
    // The note's name is not set separately: it comes from the first line of the text, Groceries.
    // The session flag is cleared before the save because saving a changed entry with the flag on
    // ends the session.
    DMEntryPtr note = [] {
        auto n = DMEntry::entryWithNote(QStringLiteral("Groceries\nmilk and bread"));
        n->setEndSessionWhenSaving(false);
        n->save();
        return n;
    }();
};
} // namespace

void TestRecords::cleanSaveWritesNothing() {
    DataModelFixture fixture;
    auto entry = DMEntryPtr::create();
    // The spy has to be attached before the first change, or the switch to dirty would go
    // uncounted.
    QSignalSpy dirty(entry.data(), &DataModel::dirtyChanged);
    entry->setName(QStringLiteral("First"));
    QVERIFY(entry->isDirty());
    QCOMPARE(dirty.count(), 1);

    // totalChanges is a running total, so only the difference around a save tells how many rows
    // that save wrote.
    const int before = fixture.totalChanges();
    entry->save();
    QCOMPARE(fixture.totalChanges(), before + 1); // one entry row
    QVERIFY(!entry->isDirty());
    // The signal fires once when the entry becomes dirty and once when the save cleans it, making
    // two.
    QCOMPARE(dirty.count(), 2);

    const int afterFirst = fixture.totalChanges();
    const QString stamp = entry->updated_at();
    entry->save();
    QCOMPARE(fixture.totalChanges(), afterFirst);
    QCOMPARE(dirty.count(), 2);
    QCOMPARE(entry->updated_at(), stamp);

    // A change made with notification off passes observers by and is not saved.
    QSignalSpy name(entry.data(), &DMEntry::nameChanged);
    entry->setNotifyObservers(false);
    entry->setName(QStringLiteral("Quiet"));
    // Switching notification back on does not replay the missed change. The entry still counts as
    // clean, and a clean entry's save writes nothing.
    entry->setNotifyObservers(true);
    QVERIFY(!entry->isDirty());
    QCOMPARE(name.count(), 0);
}

void TestRecords::endSessionFlag_data() {
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<int>("ends");
    // Two ends: one for the first save and one for destroy. The clean save between them adds none.
    QTest::newRow("flag on") << true << false << 2;
    QTest::newRow("flag off") << false << false << 0;
    // Inside a transaction opened by the caller neither save nor destroy ends the session, even
    // with the flag on. The count is read after the commit, so the commit must not bring a delayed
    // end either.
    QTest::newRow("flag on, caller's transaction") << true << true << 0;
}

void TestRecords::endSessionFlag() {
    QFETCH(bool, flag);
    QFETCH(bool, inTransaction);
    QFETCH(int, ends);
    DataModelFixture fixture;
    auto entry = DMEntryPtr::create();
    // The flag covers destroy as well as save, despite its name.
    entry->setEndSessionWhenSaving(flag);
    if (inTransaction)
        QVERIFY(fixture.manager()->beginTransaction());
    entry->setName(QStringLiteral("Session"));
    entry->save();
    entry->save(); // clean: nothing written, no session end
    entry->destroy();
    if (inTransaction)
        QVERIFY(fixture.manager()->commitTransaction());
    QCOMPARE(fixture.session.ends, ends);
}

void TestRecords::fieldsAndAttachmentsRoundTrip() {
    DataModelFixture fixture;
    auto entry = DMEntryPtr::create();
    entry->setName(QStringLiteral("With parts"));
    for (const QString& v : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        auto field = DMFieldPtr::create(DMType::typeWithName(QStringLiteral("Username")));
        field->setValue(v);
        entry->addFieldObject(field);
    }
    entry->addAttachment(
        DMFileAttachmentPtr::create(QStringLiteral("a.pdf"), QByteArray("%PDF-1"), QStringLiteral("application/pdf")));
    // All three fields are stored first, so the removal and move below must change existing rows
    // and not merely an unsaved list.
    entry->save();
    // Removing index 1 turns one, two, three into one, three; moving index 1 to 0 then gives
    // three, one. The second save has to delete the dropped field and store the new order.
    entry->removeFieldObjectAtIndex(1);
    entry->moveField(1, 0);
    entry->save();

    const DMEntryPtr loaded = DMEntry::entryWithKey(entry->key());
    QVERIFY(loaded);
    // This is known from the fetch itself, before any attachment is loaded, so a list can show it
    // cheaply.
    QVERIFY(loaded->hasAttachments());
    loaded->loadAssociations();
    QCOMPARE(loaded->fields().size(), 2);
    QCOMPARE(loaded->fields().at(0)->value(), QStringLiteral("three"));
    QCOMPARE(loaded->fields().at(1)->value(), QStringLiteral("one"));
    QCOMPARE(loaded->fields().at(0)->type()->name(), QStringLiteral("Username"));
    QCOMPARE(loaded->attachments().size(), 1);
    const DMFileAttachmentPtr a = loaded->attachments().first();
    QCOMPARE(a->fileType(), int(DMFileAttachment::PDFFile));
    QVERIFY(a->data().isEmpty()); // bytes stay in the database until asked for
    a->loadBinaryData();
    QCOMPARE(a->data(), QByteArray("%PDF-1"));
}

void TestRecords::fetches() {
    SmallFixture f;
    QCOMPARE(DMCategory::getCategories().size(), 2);
    QCOMPARE(names(DMEntry::getFavorites()), QStringList{QStringLiteral("Mail")});
    QCOMPARE(DMEntry::getEntries().size(), 4); // the uncategorised one included
    QCOMPARE(DMEntry::count(), 4);
    // DMEntrySelect fills the whole stretch between SELECT and WHERE, including the source tables
    // and the aliases e, c and et that the conditions use. The question mark is bound to 1, the
    // type of a note; ordinary entries have type 0.
    QCOMPARE(names(DMEntry::getEntriesWithSQL(
                 QStringLiteral("SELECT %1 WHERE e.type = ? ORDER BY e.created_at DESC;").arg(DMEntrySelect), {1})),
             QStringList{QStringLiteral("Groceries")});
    // getEntriesWhere takes what follows WHERE. That text may carry its own ORDER BY, and the
    // closing semicolon is optional, as the next calls show. Type 0 matches Mail, Bank 100% and
    // Loose.
    QCOMPARE(DMEntry::getEntriesWhere(QStringLiteral("e.type = 0 ORDER BY e.updated_at ASC;")).size(), 3);
    // History buckets compare the date-time text with SQLite's own.
    QCOMPARE(
        DMEntry::getEntriesWhere(QStringLiteral("e.updated_at >= date('now', '-30 days') ORDER BY e.updated_at DESC"))
            .size(),
        4);
    // The entries were created moments ago, so none is a year old. Sorting on et.touched_at must
    // work even though nothing has been touched.
    QVERIFY(DMEntry::getEntriesWhere(QStringLiteral("e.updated_at < date('now', '-365 days') "
                                                    "ORDER BY et.touched_at ASC, e.updated_at DESC"))
                .isEmpty());
    // Loose has no category, so c.name is missing for it; the join must still keep such a row. A
    // limit of 10 from offset 0 covers all four.
    QCOMPARE(names(DMEntry::getEntriesWithSQL(
                 QStringLiteral("SELECT %1 ORDER BY UPPER(c.name), UPPER(e.name) LIMIT %2 OFFSET %3;")
                     .arg(DMEntrySelect)
                     .arg(10)
                     .arg(0))),
             (QStringList{QStringLiteral("Bank 100%"), QStringLiteral("Groceries"), QStringLiteral("Loose"),
                          QStringLiteral("Mail")}));
    // A category's entries are filled in only on request.
    f.work->loadAssociations();
    QCOMPARE(names(f.work->entries()), QStringList{QStringLiteral("Mail")});
    QCOMPARE(f.note->noteField()->value(), QStringLiteral("Groceries\nmilk and bread"));
    // The title is just the first line, while the value keeps the whole text.
    QCOMPARE(f.note->noteField()->title(), QStringLiteral("Groceries"));
}

void TestRecords::fetchedEntriesMatchTheirRows() {
    SmallFixture f;
    // An image and an attachment on one entry and a touch on another make the optional columns
    // differ between rows, so a mixed-up or skipped column shows.
    f.bank->setImage(QStringLiteral("bank.png"));
    f.bank->addAttachment(
        DMFileAttachmentPtr::create(QStringLiteral("a.pdf"), QByteArray("%PDF-1"), QStringLiteral("application/pdf")));
    f.bank->save();
    f.mail->updateTouchedHistory();
    // A failed QCOMPARE returns from this lambda only. The test is marked as failed, but the
    // remaining rows are still compared.
    const auto same = [](const DMEntryPtr& got, const DMEntryPtr& want) {
        QCOMPARE(got->key(), want->key());
        QCOMPARE(got->type(), want->type());
        QCOMPARE(got->name(), want->name());
        QCOMPARE(got->category_id(), want->category_id());
        QCOMPARE(got->isFavorite(), want->isFavorite());
        QCOMPARE(got->image(), want->image());
        QCOMPARE(got->touched_at(), want->touched_at());
        QCOMPARE(got->hasAttachments(), want->hasAttachments());
        QCOMPARE(got->created_at(), want->created_at());
        QCOMPARE(got->updated_at(), want->updated_at());
        // A fetched entry counts as stored and unchanged, and its parts are not loaded yet.
        // Otherwise a mere read could lead to a write on the next save.
        QVERIFY(!got->isNewRecord() && !got->isDirty() && !got->loadedAssociations());
    };
    // The full column list, and a statement with only some columns in another order.
    for (const QString& sql : {QStringLiteral("SELECT %1 ORDER BY e.name;").arg(DMEntrySelect),
                               QStringLiteral("SELECT e.name, e.type, e.id FROM entries e ORDER BY e.name;")}) {
        // The same statement is read along two paths: directly into entries, and as generic rows
        // that fromRow converts. Ordering by the distinct names keeps index i on the same entry in
        // both results.
        const QList<DMEntryPtr> fetched = DMEntry::getEntriesWithSQL(sql);
        const SqlRows rows = DMSql::rows(sql);
        QCOMPARE(fetched.size(), 4);
        QCOMPARE(fetched.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            same(fetched.at(i), DMEntry::fromRow(rows.at(i)));
    }
    // Agreement between the two readers would also hold if both missed a column, so the values set
    // above are checked directly.
    const DMEntryPtr bank = DMEntry::entryWithKey(f.bank->key());
    QVERIFY(bank->hasAttachments());
    QCOMPARE(bank->image(), QStringLiteral("bank.png"));
    QVERIFY(!DMEntry::entryWithKey(f.mail->key())->touched_at().isEmpty());
}

void TestRecords::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inNames");
    QTest::addColumn<bool>("inFields");
    QTest::addColumn<bool>("inLabels");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    // The three flags select names, field values and labels, in that order.
    QTest::newRow("name, any case") << "mAIL" << true << false << false << QStringList{"Mail"};
    QTest::newRow("name scope off") << "Mail" << false << true << false << none;
    QTest::newRow("field value") << "example.com" << false << true << false << QStringList{"Mail"};
    // A note's text is searched as a field value, so the field scope finds it.
    QTest::newRow("note text") << "bread" << false << true << false << QStringList{"Groceries"};
    // The label is the name of the field's type, here Account Number, and case is ignored as it is
    // for names.
    QTest::newRow("label") << "account" << false << false << true << QStringList{"Bank 100%"};
    QTest::newRow("percent is literal") << "100%" << true << false << false << QStringList{"Bank 100%"};
    // As a wildcard this would match all four entries; as a plain character it occurs only in Bank
    // 100%.
    QTest::newRow("percent alone") << "%" << true << true << false << QStringList{"Bank 100%"};
    // As a wildcard the underscore would match the dot in Loose's x.test and return that entry.
    QTest::newRow("underscore is literal") << "x_test" << false << true << false << none;
    QTest::newRow("underscore matches itself") << "2_34" << false << true << false << QStringList{"Bank 100%"};
    QTest::newRow("backslash") << "\\" << true << true << true << none;
    // Spliced into the statement, this text would close the string and make the condition true for
    // every row. Taken as data, it occurs nowhere.
    QTest::newRow("quote stays data") << "' OR 1=1 --" << true << true << true << none;
    // With every scope off the result is empty, not the full list.
    QTest::newRow("no scope") << "Mail" << false << false << false << none;
}

void TestRecords::search() {
    QFETCH(QString, text);
    QFETCH(bool, inNames);
    QFETCH(bool, inFields);
    QFETCH(bool, inLabels);
    QFETCH(QStringList, expected);
    SmallFixture f;
    QCOMPARE(names(DMEntry::searchEntriesForStringByFavorite(text, inNames, inFields, inLabels)), expected);
}

void TestRecords::touchedHistoryFeedsRecents() {
    SmallFixture f;
    // Creating and saving entries does not count as touching them.
    QVERIFY(DMEntry::getRecentEntries().isEmpty());
    QSignalSpy touched(f.bank.data(), &DMEntry::touchedDateChanged);
    f.bank->updateTouchedHistory();
    // Checked before the second touch below, which would raise the count.
    QCOMPARE(touched.count(), 1);
    QVERIFY(f.bank->touchedDate().isValid());
    f.loose->updateTouchedHistory();
    f.bank->updateTouchedHistory(); // a second touch keeps one history row
    const QList<DMEntryPtr> recents = DMEntry::getRecentEntries();
    QCOMPARE(names(recents), (QStringList{QStringLiteral("Bank 100%"), QStringLiteral("Loose")}));
    for (const DMEntryPtr& e : recents)
        QVERIFY(!e->touched_at().isEmpty());
    // A touch writes history only: the entry itself is not modified.
    QCOMPARE(DMEntry::entryWithKey(f.bank->key())->updated_at(), f.bank->updated_at());
}

void TestRecords::findOrCreateGivesSameKey() {
    DataModelFixture fixture;
    const DMCategoryPtr a = DMCategory::categoryWithName(QStringLiteral("Travel"));
    QCOMPARE(DMCategory::categoryWithName(QStringLiteral("Travel"))->key(), a->key());
    // Lookup is case-sensitive, so this call creates a second category.
    QVERIFY(DMCategory::categoryWithName(QStringLiteral("travel"))->key() != a->key());
    // A null name is accepted: the first call creates one category for it and the second finds
    // that same one.
    QCOMPARE(DMCategory::categoryWithName(QString())->key(), DMCategory::categoryWithName(QString())->key());
    // Travel, travel and the unnamed category: repeated lookups added no rows.
    QCOMPARE(DMCategory::count(), 3);

    const DMTypePtr t = DMType::findOrCreateTypeWithName(QStringLiteral("Secret"), DMModePasswordMode, true);
    QCOMPARE(DMType::findOrCreateTypeWithName(QStringLiteral("Secret"), DMModePasswordMode, true)->key(), t->key());
    QCOMPARE(DMType::typeWithName(QStringLiteral("Secret"))->key(), t->key());
    // This lookup also compares the mode and the flag, so the same name with other settings is no
    // match. It returns null and creates nothing.
    QVERIFY(!DMType::typeIfExistsWithName(QStringLiteral("Secret"), DMModePlainText, false));
    // The mode is settled by the model here, since the call gives only a name.
    QCOMPARE(DMType::typeWithName(QStringLiteral("Password"))->mode(), int(DMModePasswordMode));
}

void TestRecords::pasteboardRoundTrip() {
    SmallFixture f;
    // Fields must be in memory before the copy is made, because the pasted entry is expected to
    // carry them.
    f.mail->loadAssociations();
    f.mail->addAttachment(
        DMFileAttachmentPtr::create(QStringLiteral("pic.png"), QByteArray("\x89PNG", 4), QStringLiteral("image/png")));
    f.mail->save();

    // A copy travels as a new record; the original stays stored under its key.
    std::unique_ptr<QMimeData> mime(DMPasteboard::mimeDataForEntries({f.mail->copy()}));
    // The two kinds of content are told apart by format, so a paste target can ask before reading
    // anything.
    QVERIFY(DMPasteboard::canReadEntries(mime.get()));
    QVERIFY(!DMPasteboard::canReadCategories(mime.get()));
    const QList<DMEntryPtr> pasted = DMPasteboard::readEntries(mime.get());
    QCOMPARE(pasted.size(), 1);
    const DMEntryPtr copy = pasted.first();
    QVERIFY(copy->key() != f.mail->key());
    // Reading the pasteboard stores nothing. The pasted entry becomes a row only when it is saved
    // further down.
    QVERIFY(copy->isNewRecord());
    QCOMPARE(copy->name(), QStringLiteral("Mail"));
    QCOMPARE(copy->fields().size(), 1);
    QCOMPARE(copy->fields().first()->value(), QStringLiteral("ann@example.com"));
    QCOMPARE(copy->attachments().size(), 1);
    // The attachment's bytes travel with the pasteboard data and are there at once, unlike after a
    // database fetch, where loadBinaryData must be called first.
    QCOMPARE(copy->attachments().first()->data(), QByteArray("\x89PNG", 4));
    copy->setCategory(f.home);
    copy->save();
    const DMEntryPtr stored = DMEntry::entryWithKey(copy->key());
    stored->loadAssociations();
    QCOMPARE(stored->fields().first()->type()->name(), QStringLiteral("Username"));
    stored->attachments().first()->loadBinaryData();
    QCOMPARE(stored->attachments().first()->data(), QByteArray("\x89PNG", 4));
    // The fixture's four entries plus the pasted copy.
    QCOMPARE(DMEntry::count(), 5);

    // A cut entry keeps its key: pasting it into another category moves it.
    std::unique_ptr<QMimeData> cut(DMPasteboard::mimeDataForEntries({f.bank}));
    const DMEntryPtr moved = DMPasteboard::readEntries(cut.get()).value(0);
    // Because the key is unchanged, saving updates the existing row: the count stays at 5 and only
    // the category differs.
    QCOMPARE(moved->key(), f.bank->key());
    moved->setCategory(f.work);
    moved->save();
    QCOMPARE(DMEntry::count(), 5);
    QCOMPARE(DMEntry::entryWithKey(f.bank->key())->category_id(), f.work->key());

    // Damaged data reads as nothing.
    QMimeData junk;
    // The format is the right one but the content is not, so the failure has to be caught while
    // decoding, giving an empty list and no exception.
    junk.setData(DMPasteboard::EntriesMimeType, QByteArray("junk"));
    QVERIFY(DMPasteboard::readEntries(&junk).isEmpty());
}

void TestRecords::destroyRemovesOwnedRows() {
    SmallFixture f;
    // The touch gives Mail a history row, so that there is one for destroy to remove.
    f.mail->updateTouchedHistory();
    f.work->setEndSessionWhenSaving(false);
    // Mail belongs to Work, so destroying the category must take the entry, its fields and its
    // history row along.
    f.work->destroy();
    // Counting through plain SQL looks at the tables themselves, without relying on the model
    // classes under test.
    SealbaseManager* db = f.db.manager();
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM entries WHERE id = ?;"), {f.mail->key()}).toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM fields WHERE entry_id = ?;"), {f.mail->key()}).toInt(), 0);
    // Mail was the only entry touched, so the whole table must now be empty.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM entry_touches;")).toInt(), 0);
    const DMTypePtr website = DMType::typeWithName(QStringLiteral("Website"));
    // Loose holds the only Website field; the count confirms there is something to delete before
    // the label is destroyed.
    QCOMPARE(DMType::getCountForType(*website), 1);
    website->destroy(); // a label goes with its fields
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM fields WHERE entry_id = ?;"), {f.loose->key()}).toInt(),
             0);
    try {
        // The object in memory still has its key although its row is gone. Reloading must raise
        // NotFound, not leave the old values looking current.
        f.mail->loadBase();
        QFAIL("loading a destroyed entry must raise");
    } catch (const DataModelException& e) {
        QCOMPARE(e.name(), DataModelException::NotFound);
    }
}
