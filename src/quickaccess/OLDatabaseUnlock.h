#pragma once

#include <QString>

#include <functional>

class QObject;
class SealbaseManager;

// Opening the database with a typed master password off the main thread, as the unlock screens
// of the main window and of the quick-access panel do: the attempt runs on a worker at high
// priority, the worker's copy of the password is wiped once it was tried, and the answer comes
// back on the main thread, unless its receiver is gone by then.
class OLDatabaseUnlock {
public:
    static void openInBackground(SealbaseManager* manager, QString password, QObject* receiver,
                                 std::function<void(bool opened)> done);
};
