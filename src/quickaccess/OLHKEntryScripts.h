#pragma once

#include "platform/datamodel/DMField.h"
#include "quickaccess/OLSWKScript.h"

#include <QCoreApplication>
#include <QList>

// What the quick-access panel types for an entry: the fill script of its SWK action field, or
// the built-in sequence of user name, Tab, password and Return; and the values that a script's
// field references stand for.
class OLHKEntryScripts {
    Q_DECLARE_TR_FUNCTIONS(OLHKEntryScripts)
public:
    // The value a field gives when used: its current one-time code for a one-time-password
    // field, else its value.
    static QString usableValue(const DMField& field);

    // References by label, ignoring case; the first field of a label wins. "totp" and the
    // localised "2-Step Code" name each other.
    static OLSWKScript::FieldLookup lookupForFields(const QList<DMFieldPtr>& fields);

    // The last field, in field order, that holds a fill script; null when none does.
    static DMFieldPtr fillScriptField(const QList<DMFieldPtr>& fields);

    // "#[user]<tab>#[password]<enter>" with the labels of the first e-mail field or field
    // labelled user name or login, and of the first password or PIN field, lower-cased; empty
    // when either is missing.
    static QString defaultScript(const QList<DMFieldPtr>& fields);

    // The script that the default action types for `fields`: the fill script when one parses
    // to some text, else the built-in sequence. Invalid when there is neither, or when the
    // fill script has an error (the error is then the script's).
    static OLSWKScript defaultAction(const QList<DMFieldPtr>& fields);

    static QString twoStepCodeLabel(); // "2-Step Code", localised
};
