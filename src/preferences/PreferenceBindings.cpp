/*
 * Connects a control and a key in both directions; setting the control from code emits neither
 * clicked nor activated, so the two cannot trigger each other endlessly.
 */
#include "preferences/PreferenceBindings.h"

#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>

namespace PreferenceBindings {

// `defaults` is captured by reference and must outlive the box, whose destruction ends both
// connections.
void bindCheckBox(QCheckBox* box, const QString& key, UserDefaults& defaults, bool storeOnClick) {
    box->setChecked(defaults.boolForKey(key));
    if (storeOnClick)
        QObject::connect(box, &QCheckBox::clicked, box, [&defaults, key](bool on) { defaults.setBool(key, on); });
    QObject::connect(&defaults, &UserDefaults::valueChanged, box, [box, &defaults, key](const QString& changed) {
        if (changed == key)
            box->setChecked(defaults.boolForKey(key));
    });
}

void bindPopUp(QComboBox* popUp, const QString& key, UserDefaults& defaults) {
    const auto show = [popUp, &defaults, key] {
        // findData gives -1 for a value without an item, which clears the selection.
        popUp->setCurrentIndex(popUp->findData(QVariant(defaults.integerForKey(key))));
    };
    show();
    QObject::connect(popUp, &QComboBox::activated, popUp, [popUp, &defaults, key](int index) {
        if (index >= 0)
            defaults.setInteger(key, popUp->itemData(index).toLongLong());
    });
    QObject::connect(&defaults, &UserDefaults::valueChanged, popUp, [show, key](const QString& changed) {
        if (changed == key)
            show();
    });
}

} // namespace PreferenceBindings
