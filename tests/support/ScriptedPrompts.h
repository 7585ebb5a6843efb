#pragma once

#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/Prompts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Answers every prompt in place of the user, each kind from its own queue in order, and
// remembers what it was asked. Tests install it with Prompts::install(); it takes itself out
// when it goes. Alerts are answered from the
// event loop, as the user would; panels, choices and print dialogs at once, unless a choice
// is held (the user still thinking) until answerChoice().
class ScriptedPrompts final : public Prompts {
public:
    // The answer to one file panel: the chosen paths (none: Cancel), and what the user does in
    // the panel first (pick a format, say).
    struct FileAnswer {
        QStringList paths;
        std::function<void(QFileDialog*)> inPanel;
    };
    // What a file panel asked.
    struct AskedPanel {
        QString objectName;
        QString title;
        bool save = false;
        bool folder = false;
    };

    explicit ScriptedPrompts(QList<int> alertAnswers = {});
    ~ScriptedPrompts() override;

    // Alerts: the index of the action, -1 for none (also when the answers run out). An alert
    // with a title answered by title takes that answer and leaves the queue alone.
    void addAnswer(int index) { m_alertAnswers.append(index); }
    void answerByTitle(const QString& title, int index) { m_answersByTitle.insert(title, index); }
    // Ticks "Do not show this message again" on the alerts that have it.
    void setTicksSuppression(bool on) { m_ticksSuppression = on; }
    QStringList answeredTitles() const;
    QList<MVMacAlertController> answeredAlerts() const { return m_alerts; }

    // File panels: Cancel when the answers run out.
    void addFile(const QString& path, std::function<void(QFileDialog*)> inPanel = {});
    void addFiles(FileAnswer answer) { m_fileAnswers.append(std::move(answer)); }
    QList<AskedPanel> askedPanels() const { return m_panels; }
    QStringList panelTitles() const;

    // Choices: the index, -1 for Cancel; the first item when the answers run out.
    void addChoice(int index) { m_choices.append(index); }
    void setHoldChoice(bool hold) { m_holdChoice = hold; }
    void answerChoice();
    QList<QStringList> offeredChoices() const { return m_offered; }

    // Print dialogs: Print or Cancel; Cancel when the answers run out.
    void addPrint(bool print) { m_prints.append(print); }
    QStringList printTitles() const { return m_printTitles; }

    QMessageBox* alert(const MVMacAlertController& alert, const QList<MVAlertAction>& actions, QWidget* window,
                       std::function<void(int)> chosen) override;
    void filePanel(QFileDialog* panel, std::function<void(const QStringList&)> done) override;
    void choose(QWidget* window, const ChoiceRequest& request, std::function<void(int)> done) override;
    void printDialog(QPrinter* printer, QWidget* window, const QString& title, std::function<void(bool)> done) override;

private:
    QList<int> m_alertAnswers;
    QHash<QString, int> m_answersByTitle;
    bool m_ticksSuppression = false;
    QList<MVMacAlertController> m_alerts;
    QList<FileAnswer> m_fileAnswers;
    QList<AskedPanel> m_panels;
    QList<int> m_choices;
    bool m_holdChoice = false;
    std::function<void()> m_heldChoice;
    QList<QStringList> m_offered;
    QList<bool> m_prints;
    QStringList m_printTitles;
};
