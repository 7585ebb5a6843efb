#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMSession.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QTemporaryDir>

#include <memory>

// Counts the session ends the records ask for.
class RecordingSession : public DMSession {
public:
    void startSession() override { ++starts; }
    void endSession() override { ++ends; }
    int starts = 0;
    int ends = 0;
};

// A new encrypted database in a temporary folder, made current for the records, with the
// schema and (unless told otherwise) the standard labels and modes.
class DataModelFixture {
public:
    explicit DataModelFixture(bool initialData = true);
    ~DataModelFixture();

    SealbaseManager* manager() { return m_manager.get(); }
    QString path() const;
    // Rows of the record tables changed on the connection since the fixture opened it
    // (the search index's own rows, written by triggers, are not counted).
    int totalChanges() const { return m_recordChanges; }

    RecordingSession session;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SealbaseManager> m_manager;
    int m_recordChanges = 0;
};

// A saved entry with these labels (found or made by name) and values.
DMEntryPtr makeEntry(const QString& name, const DMCategoryPtr& category, const QList<QPair<QString, QString>>& fields,
                     bool favorite = false);
