/*
 * Takes the answer to each prompt from the queue for its kind, records what was asked, and hands
 * the answer to the caller's callback. Panels and print dialogs are answered before the call
 * returns; alerts wait for the event loop, and a choice can be held back.
 */
#include "support/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTimer>

ScriptedPrompts::ScriptedPrompts(QList<int> alertAnswers) : m_alertAnswers(std::move(alertAnswers)) {}

ScriptedPrompts::~ScriptedPrompts() {
    // Another instance installed in the meantime stays in place.
    if (&Prompts::shared() == this)
        Prompts::install(nullptr);
}

void ScriptedPrompts::addFile(const QString& path, std::function<void(QFileDialog*)> inPanel) {
    // An empty path becomes an empty list, which stands for Cancel.
    m_fileAnswers.append({path.isEmpty() ? QStringList() : QStringList{path}, std::move(inPanel)});
}

QStringList ScriptedPrompts::answeredTitles() const {
    QStringList titles;
    for (const MVMacAlertController& alert : m_alerts)
        titles << alert.title();
    return titles;
}

QStringList ScriptedPrompts::panelTitles() const {
    QStringList titles;
    for (const AskedPanel& panel : m_panels)
        titles << panel.title;
    return titles;
}

QMessageBox* ScriptedPrompts::alert(const MVMacAlertController& alert, const QList<MVAlertAction>&, QWidget*,
                                    std::function<void(int)> chosen) {
    m_alerts.append(alert);
    if (m_ticksSuppression && alert.showsSuppressionButton())
        *alert.suppressionState() = true;
    int index = -1;
    if (m_answersByTitle.contains(alert.title()))
        index = m_answersByTitle.value(alert.title());
    else if (!m_alertAnswers.isEmpty())
        index = m_alertAnswers.takeFirst();
    // The index is settled when the alert is asked, so answers follow the order of asking; only
    // its delivery waits for the event loop. No message box is created, hence the null return.
    QTimer::singleShot(0, qApp, [index, chosen = std::move(chosen)] { chosen(index); });
    return nullptr;
}

void ScriptedPrompts::filePanel(QFileDialog* panel, std::function<void(const QStringList&)> done) {
    // The panel's properties are recorded before inPanel runs, so they show what the caller set
    // up.
    m_panels.append({panel->objectName(), panel->windowTitle(), panel->acceptMode() == QFileDialog::AcceptSave,
                     panel->fileMode() == QFileDialog::Directory});
    const FileAnswer answer = m_fileAnswers.isEmpty() ? FileAnswer() : m_fileAnswers.takeFirst();
    if (answer.inPanel)
        answer.inPanel(panel);
    // The panel is still alive while the callback runs and is deleted right after, so callers must
    // not keep the pointer.
    done(answer.paths);
    delete panel;
}

void ScriptedPrompts::choose(QWidget*, const ChoiceRequest& request, std::function<void(int)> done) {
    m_offered.append(request.items);
    // The queue is read when the choice is answered, so an addChoice() made while it is held still
    // counts.
    m_heldChoice = [this, count = request.items.size(), done = std::move(done)] {
        const int index = m_choices.isEmpty() ? 0 : m_choices.takeFirst();
        // An index outside the list counts as Cancel: with three items, 2 is passed on, while 3
        // gives -1. An empty list gives -1 as well.
        done(index >= 0 && index < count ? index : -1);
    };
    if (!m_holdChoice)
        answerChoice();
}

void ScriptedPrompts::answerChoice() {
    // The held choice is cleared before it runs, so its callback may lead to a new choose() that
    // is held in turn.
    if (auto answer = std::exchange(m_heldChoice, {}))
        answer();
}

void ScriptedPrompts::printDialog(QPrinter*, QWidget*, const QString& title, std::function<void(bool)> done) {
    m_printTitles.append(title);
    done(!m_prints.isEmpty() && m_prints.takeFirst());
}
