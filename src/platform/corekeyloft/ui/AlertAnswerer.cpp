/*
 * Keeps one process-wide pointer to the answerer in force, which it does not own. A scripted
 * answerer clears it on destruction only while it is still the installed one, so a later
 * replacement stays in place.
 */
#include "platform/corekeyloft/ui/AlertAnswerer.h"

#include "platform/corekeyloft/ui/MVMacAlertController.h"

namespace {
AlertAnswerer* g_answerer = nullptr;
}

AlertAnswerer* AlertAnswerer::installed() {
    return g_answerer;
}

void AlertAnswerer::install(AlertAnswerer* answerer) {
    g_answerer = answerer;
}

ScriptedAlertAnswerer::ScriptedAlertAnswerer(QList<int> answers) : m_answers(std::move(answers)) {}

ScriptedAlertAnswerer::~ScriptedAlertAnswerer() {
    if (installed() == this)
        install(nullptr);
}

int ScriptedAlertAnswerer::chooseAction(const MVMacAlertController& alert) {
    m_titles.append(alert.title());
    return m_answers.isEmpty() ? -1 : m_answers.takeFirst();
}
