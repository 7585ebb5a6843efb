#pragma once

// What the search field's action does, and how the scope menu keeps one scope on, without
// a widget.
class SearchRules {
public:
    enum class Action {
        Beep,    // an empty search with nothing to clear
        Nothing, // the empty action right after a clear
        Run,     // search with the field's text
        Clear,   // end the search and bring back the earlier selection
    };
    struct Step {
        Action action;
        bool searching;      // isSearching afterwards (a clear leaves that to the clear)
        bool canceledSearch; // canceledSearch afterwards
    };
    static Step step(bool searching, bool canceledSearch, bool hasText);

    // Tags of the scope menu's items.
    enum Scope { Names = 0, FieldValues = 1, Labels = 2 };
    struct Scopes {
        bool names = true;
        bool fields = true;
        bool labels = false;
        bool operator==(const Scopes&) const = default;
    };
    // The scopes after the item with `tag` took the state `on`; turning the last one off
    // turns names and field values on again.
    static Scopes toggled(Scopes scopes, int tag, bool on);
};
