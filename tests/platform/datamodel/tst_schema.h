/*
 * Declares the schema, sample data and preference tests as slots that Qt Test finds and calls; two
 * _data slots feed their namesakes.
 */
#pragma once

#include <QObject>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasSchemaAndTables();
    void initialDataMasksSecrets();
    void newerSchemaIsRefused();
    void olderSchemaIsUpgraded();
    void translation_data();
    void translation();
    void sampleDataWithApostropheInstalls();
    void sampleFieldsTakeTheFirstLabelOfTheirMode();
    void preferencesCleanUp_data();
    void preferencesCleanUp();
};
