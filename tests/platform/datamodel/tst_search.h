/*
 * Declares a QtTest class in which agreesWithPlainScan takes its rows from its _data slot.
 */
#pragma once

#include <QObject>

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void agreesWithPlainScan_data();
    void agreesWithPlainScan();
    void indexFollowsEdits();
    void indexFollowsRekeyAndAttachedFiles();
    void currentFileWithoutIndexIsIndexedOnOpen();
};
