#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class UserDefaults;

// Controls that show and store one user-defaults key: the control follows the key while it
// lives, and a change by the user is stored before the control's own handlers run.
namespace PreferenceBindings {

// A check box on a boolean key. With `storeOnClick` false the box only shows the key, and
// whoever handles the click decides what is stored.
void bindCheckBox(QCheckBox* box, const QString& key, UserDefaults& defaults, bool storeOnClick = true);
// A pop-up on an integer key; each item's data is the value it stands for. A stored value
// that no item has selects none.
void bindPopUp(QComboBox* popUp, const QString& key, UserDefaults& defaults);

} // namespace PreferenceBindings
