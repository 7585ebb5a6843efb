#pragma once

#include "EditWindowPrompts.h"

#include <QStringList>

// Answers the main window's sheets in place of the user. A held prompt keeps its answer
// until answerHeld() (the user still thinking).
class ScriptedPrompts : public EditWindowPrompts {
public:
    void askCategoryName(QWidget*, std::function<void(bool, const QString&)> done) override {
        ++nameAsked;
        heldName = std::move(done);
        if (!holdName)
            answerName();
    }
    void chooseCategory(QWidget*, const QList<DMCategoryPtr>& choices,
                        std::function<void(const DMCategoryPtr&)> done) override {
        offered.clear();
        for (const DMCategoryPtr& category : choices)
            offered.append(category->name());
        heldChoice = [choices, done](int index) { done(index >= 0 && index < choices.size() ? choices.at(index) : DMCategoryPtr()); };
        if (!holdChoice)
            answerChoice();
    }
    void answerName() {
        if (auto done = std::exchange(heldName, {}))
            done(nameOk, name);
    }
    void answerChoice() {
        if (auto done = std::exchange(heldChoice, {}))
            done(choice);
    }

    bool nameOk = true;
    QString name = QStringLiteral("Travel");
    bool holdName = false;
    int choice = 0; // -1: Cancel
    bool holdChoice = false;
    int nameAsked = 0;
    QStringList offered;
    std::function<void(bool, const QString&)> heldName;
    std::function<void(int)> heldChoice;
};
