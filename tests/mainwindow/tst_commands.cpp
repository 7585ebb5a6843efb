#include "MainWindowTests.h"

#include <QObject>

QObject* createCommandTests() { return new QObject; }
