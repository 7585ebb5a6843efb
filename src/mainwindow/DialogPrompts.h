#pragma once

#include "mainwindow/EditWindowPrompts.h"

// The sheet as a window-modal input dialog.
class DialogPrompts : public EditWindowPrompts {
public:
    void chooseCategory(QWidget* window, const QList<DMCategoryPtr>& choices,
                        std::function<void(const DMCategoryPtr&)> done) override;
};
