#pragma once

#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "support/DataModelFixture.h"

#include <QString>
#include <QStringList>

// The names of the entries, in order.
QStringList entryNames(const QList<DMEntryPtr>& entries);

// Records what the main window asks of the application.
class RecordingAutolock : public ApplicationDelegate {
public:
    RecordingAutolock() { ApplicationDelegate::setShared(this); }
    ~RecordingAutolock() override { ApplicationDelegate::setShared(nullptr); }
    bool isLocked() const override { return locked; }
    void setIsLocked(bool on) override { locked = on; }
    void terminate() override {}
    void stopAutolockTimer() override {
        ++stops;
        running = false;
    }
    void startAutolockTimer() override {
        ++starts;
        running = true;
    }
    bool locked = false;
    bool running = true;
    int stops = 0;
    int starts = 0;
};

// A temporary encrypted database without sample data, and quick ways to fill it.
class MainWindowFixture : public DataModelFixture {
public:
    MainWindowFixture() : DataModelFixture(false) {}

    static DMCategoryPtr makeCategory(const QString& name);
    static DMEntryPtr makeEntry(const QString& name, const DMCategoryPtr& category, int type = DMEntry::EntryTypeEntry,
                                bool favorite = false);
    // Adds a field with that label (made when missing) and value, and saves the entry.
    static void addField(const DMEntryPtr& entry, const QString& label, const QString& value);
    // Moves the entry's updated_at by an SQLite date modifier ("-100 days"), or to NULL.
    static void setUpdatedAt(const DMEntryPtr& entry, const QString& modifier);
    static int rowCount(const QString& table);
};
