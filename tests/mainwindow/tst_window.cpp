#include "MainWindowTests.h"

#include <QObject>

QObject* createWindowTests() { return new QObject; }
