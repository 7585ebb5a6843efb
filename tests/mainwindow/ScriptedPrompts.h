#pragma once

#include "mainwindow/EditWindowPrompts.h"

#include <QStringList>

// Answers the main window's choose-category sheet in place of the user. A held prompt keeps
// its answer until answerChoice() (the user still thinking).
class ScriptedPrompts : public EditWindowPrompts {
public:
    void chooseCategory(QWidget*, const QList<DMCategoryPtr>& choices,
                        std::function<void(const DMCategoryPtr&)> done) override {
        offered.clear();
        for (const DMCategoryPtr& category : choices)
            offered.append(category->name());
        heldChoice = [choices, done](int index) {
            done(index >= 0 && index < choices.size() ? choices.at(index) : DMCategoryPtr());
        };
        if (!holdChoice)
            answerChoice();
    }
    void answerChoice() {
        if (auto done = std::exchange(heldChoice, {}))
            done(choice);
    }

    int choice = 0; // -1: Cancel
    bool holdChoice = false;
    QStringList offered;
    std::function<void(int)> heldChoice;
};
