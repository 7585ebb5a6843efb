#pragma once

// The anonymous usage statistics of the main window: each numbered action is posted by its
// name, with type 3, through the shared messenger (dropped unless the user turned them on).
namespace MainWindowStatistics {
enum Action {
    ShowRecents = 8,
    Search = 9,
    EditCategory = 27,
    ShowCategory = 28,
    NewCategory = 29,
    DeleteCategories = 30,
    NewEntry = 31,
    NewNote = 32,
    PasteEntries = 33,
    EditEntry = 35,
    DeleteEntries = 40,
    EditNote = 43,
    DragEntries = 57,
    ShowFavorites = 58,
    ShowFavoriteEntry = 59,
    ToggleFavorite = 60,
    PasteCategories = 67,
    Magnify = 85,
};
void report(Action action);
} // namespace MainWindowStatistics
