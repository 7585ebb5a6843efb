#pragma once

#include "platform/foundation/Error.h"

class SealbaseManager;

// The document's side of the manager.
class SealbaseManagerDelegate {
public:
    virtual ~SealbaseManagerDelegate() = default;
    // Called on the thread that opened the database, before the open call returns.
    virtual void didOpenDatabase(SealbaseManager* manager) { (void)manager; }
    // Called during createKeyloftDatabaseWithPassword, once the empty database exists.
    virtual void didCreateDatabase(SealbaseManager* manager) { (void)manager; }
    // A database failure that leaves no usable database (fatal for the application).
    virtual void didEncounterDatabaseError(SealbaseManager* manager, const Error& error) {
        (void)manager;
        (void)error;
    }
    virtual void didEncounterRekeyError(SealbaseManager* manager) { (void)manager; }
};
