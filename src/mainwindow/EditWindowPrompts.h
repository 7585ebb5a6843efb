#pragma once

#include "DMCategory.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// The two sheets the entry and category commands open over the main window. The window
// uses DialogPrompts; tests answer in place of the user.
class EditWindowPrompts {
public:
    virtual ~EditWindowPrompts() = default;
    // The name of a new category: `done(true, name)` on OK, `done(false, {})` on Cancel.
    virtual void askCategoryName(QWidget* window, std::function<void(bool, const QString&)> done) = 0;
    // One of `choices`, or null on Cancel.
    virtual void chooseCategory(QWidget* window, const QList<DMCategoryPtr>& choices,
                                std::function<void(const DMCategoryPtr&)> done) = 0;
};
