#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class OLHKAutoType;
class OLSWKScript;

// What the quick-access panel does with the chosen entry or field: types the entry's fill script
// or a field's value into the window the user came from, opens an address, copies a value, or
// opens the entry in the main window's editor. Each action that leaves the panel hides it
// first; each that cannot run beeps or says why under the panel's content.
class OLHKEntryActions {
    // Its texts keep the panel's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLHotKeyPanelController)
public:
    struct Handlers {
        // A message for under the content (empty clears it).
        std::function<void(const QString&)> showMessage;
        // Hides the panel.
        std::function<void()> orderOut;
        // An address was opened in the browser.
        std::function<void()> openedAddress;
    };

    OLHKEntryActions(OLHKAutoType& autoType, Handlers handlers);

    // Types the entry's fill script, or its user name, Tab, password and Return, into `target`.
    void typeDefaultAction(const DMEntryPtr& entry, unsigned long target);
    // Opens an address, runs a typing script (its lookups from `entry`'s fields) or types the
    // value as it stands into `target`.
    void useField(const DMFieldPtr& field, const DMEntryPtr& entry, unsigned long target);
    void copyField(const DMFieldPtr& field);
    void editEntry(const DMEntryPtr& entry);

private:
    void typeScript(const OLSWKScript& script, unsigned long target);

    OLHKAutoType& m_autoType;
    Handlers m_handlers;
};
