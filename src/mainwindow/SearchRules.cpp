/*
 * Works out the next search state and the scope set from plain values. Emptying the field during a
 * search gives Clear, the next empty action gives Nothing and resets the flag, and a further one
 * beeps.
 */
#include "mainwindow/SearchRules.h"

SearchRules::Step SearchRules::step(bool searching, bool canceledSearch, bool hasText) {
    if (hasText)
        return {Action::Run, true, canceledSearch};
    if (searching)
        return {Action::Clear, true, true};
    if (canceledSearch)
        return {Action::Nothing, false, false};
    return {Action::Beep, false, false};
}

SearchRules::Scopes SearchRules::toggled(Scopes scopes, int tag, bool on) {
    switch (tag) {
    case Names:
        scopes.names = on;
        break;
    case FieldValues:
        scopes.fields = on;
        break;
    case Labels:
        scopes.labels = on;
        break;
    // An unknown tag returns the scopes unchanged, ahead of the fallback below.
    default:
        return scopes;
    }
    if (!scopes.names && !scopes.fields && !scopes.labels)
        scopes.names = scopes.fields = true;
    return scopes;
}
