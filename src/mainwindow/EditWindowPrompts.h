#pragma once

#include "platform/datamodel/DMCategory.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// The choose-category sheet the entry commands open over the main window. The window uses
// DialogPrompts; tests answer in place of the user.
class EditWindowPrompts {
public:
    virtual ~EditWindowPrompts() = default;
    // One of `choices`, or null on Cancel.
    virtual void chooseCategory(QWidget* window, const QList<DMCategoryPtr>& choices,
                                std::function<void(const DMCategoryPtr&)> done) = 0;
};
