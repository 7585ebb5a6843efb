#pragma once

#include "platform/corekeyloft/MVAuthorizationResult.h"

#include <functional>

class QObject;
class QWidget;

// What the main window's import and export commands ask of the database document. The
// document sets it on the window controller; without one the lists reload themselves and an
// export, which needs the master password proven again, does not go ahead.
class EditWindowDocument {
public:
    virtual ~EditWindowDocument() = default;

    // The document object an own-CSV import is created with.
    virtual QObject* documentObject() = 0;
    // Reloads the field modes, categories and labels and has the main window show them.
    virtual void reloadDocumentData() = 0;
    virtual void stopEndSessionPolling() = 0;
    virtual void startEndSessionPolling() = 0;
    // Asks for the master password again in a sheet on `window`; `completion` gets status 3
    // when it was proven, 2 when the user cancelled, on the main thread.
    virtual void challengeAuthorization(QWidget* window,
                                        std::function<void(const MVAuthorizationResult&)> completion) = 0;
};
