#pragma once

class QObject;

// The test objects of the main window, run one after the other by tst_main.cpp.
QObject* createListRuleTests();
QObject* createListTests();
QObject* createCommandTests();
QObject* createWindowTests();
QObject* createObserverTests();
QObject* createSearchTests();
QObject* createPasteboardTests();
QObject* createImportExportTests();
QObject* createBannerTests();
QObject* createContextMenuTests();
QObject* createWindowLookTests();
