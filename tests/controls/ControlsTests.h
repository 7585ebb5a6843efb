#pragma once

class QObject;

// The test objects of the controls, run one after the other by tst_main.cpp.
QObject* createTableViewTests();
QObject* createButtonTests();
QObject* createTextFieldTests();
QObject* createViewTests();
QObject* createContainerTests();
