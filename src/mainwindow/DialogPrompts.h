#pragma once

#include "EditWindowPrompts.h"

// The sheets as window-modal input dialogs.
class DialogPrompts : public EditWindowPrompts {
public:
    void askCategoryName(QWidget* window, std::function<void(bool, const QString&)> done) override;
    void chooseCategory(QWidget* window, const QList<DMCategoryPtr>& choices,
                        std::function<void(const DMCategoryPtr&)> done) override;
};
