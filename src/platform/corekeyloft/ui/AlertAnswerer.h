#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MVMacAlertController;

// Answers alerts in place of the user. While one is installed, alerts are not shown: the
// answerer picks the action, whose handler then runs from the event loop.
class AlertAnswerer {
public:
    virtual ~AlertAnswerer() = default;
    // The index of the chosen action, or -1 for none.
    virtual int chooseAction(const MVMacAlertController& alert) = 0;

    static AlertAnswerer* installed();
    static void install(AlertAnswerer* answerer); // null shows alerts again
};

// Answers with the indexes it was given, in order (-1 when it runs out), and remembers the
// titles of the alerts it answered.
class ScriptedAlertAnswerer final : public AlertAnswerer {
public:
    explicit ScriptedAlertAnswerer(QList<int> answers = {});
    ~ScriptedAlertAnswerer() override;
    int chooseAction(const MVMacAlertController& alert) override;
    void addAnswer(int index) { m_answers.append(index); }
    QStringList answeredTitles() const { return m_titles; }

private:
    QList<int> m_answers;
    QStringList m_titles;
};
