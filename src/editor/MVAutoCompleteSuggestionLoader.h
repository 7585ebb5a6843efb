#pragma once

#include "editor/MVCompletionResult.h"

#include <QObject>

#include <functional>

class DMField;
class MVPwnedPasswordChecker;

// Makes the rows of the completion lists. For the password types they are the password's
// weakness warnings, preceded, when showPwnedWarnings() is on, by the row that reports the
// breach check (isPwnedWarning).
class MVAutoCompleteSuggestionLoader : public QObject {
    Q_OBJECT
public:
    explicit MVAutoCompleteSuggestionLoader(QObject* parent = nullptr);
    ~MVAutoCompleteSuggestionLoader() override;

    bool showPwnedWarnings() const { return m_showPwnedWarnings; }
    void setShowPwnedWarnings(bool on) { m_showPwnedWarnings = on; }

    // Answers on this object's thread; a password answer without the breach check comes at once.
    void loadPasswordRows(const QString& password, std::function<void(MVCompletionResults)> completion);
    // The rows of a completion type for the text typed into `field`: for types 1 and 2 the
    // values other fields of its label hold that begin with the text; for 3 and 4 the password rows.
    void loadDataForCompleteType(int completeType, const DMField& field, const QString& text,
                                 std::function<void(MVCompletionResults)> completion);
    // The fill templates of type 2 for the labels of the database.
    static MVCompletionResults fillTemplateRows();
    // How many times the loader was asked (every type).
    int requestCount() const { return m_requestCount; }

    MVPwnedPasswordChecker* checker() const { return m_checker; }

private:
    bool m_showPwnedWarnings = false;
    int m_requestCount = 0;
    MVPwnedPasswordChecker* m_checker;
};
