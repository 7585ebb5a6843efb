/*
 * Fills in alert descriptions and hands them to the Prompts in force for showing. The choice comes
 * back as an index into the list of actions passed along, and that action's handler is run here.
 * Help takes another way: the key goes into the one shared delegate when the alert is built, and
 * clickHelp() has the delegate read it back.
 */
#include "platform/corekeyloft/ui/MVMacAlertController.h"

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/ui/OLAlertHelpDelegate.h"
#include "platform/corekeyloft/ui/Prompts.h"

#include <QCoreApplication>

MVMacAlertController::MVMacAlertController(QString title, QString description, int style)
    : MVMacAlertController(std::move(title), std::move(description), QString(), style) {}

MVMacAlertController::MVMacAlertController(QString title, QString description, QString warningString, int style)
    : m_title(std::move(title)), m_description(std::move(description)), m_warning(std::move(warningString)),
      m_style(style) {}

MVMacAlertController MVMacAlertController::alertWithHelpURLKey(const QString& key, QString title, QString description,
                                                               int style) {
    MVMacAlertController alert(std::move(title), std::move(description), style);
    // In this order: the Help button, the shared delegate's key, the delegate.
    alert.m_showsHelp = true;
    OLAlertHelpDelegate::sharedDelegate().setHelpURLKey(key);
    alert.m_helpURLKey = key;
    return alert;
}

MVMacAlertController MVMacAlertController::alertWithErrorWithHelpURLKey(const Error& error, const QString& key) {
    return alertWithHelpURLKey(key, error.localizedDescription(), error.failureReason(), Warning);
}

bool MVMacAlertController::clickHelp() const {
    return OLAlertHelpDelegate::sharedDelegate().alertShowHelp(this);
}

QMessageBox* MVMacAlertController::presentAlert(QWidget* window) const {
    QList<MVAlertAction> actions = m_actions;
    if (actions.isEmpty())
        actions.append(MVAlertAction::actionWithTitle(QCoreApplication::translate("MVMacAlertController", "OK"),
                                                      MVAlertAction::Default));
    // The lambda holds its own copy of the list, so the handlers stay valid after this controller
    // is gone. An index of -1, for no choice, runs nothing.
    return Prompts::shared().alert(*this, actions, window, [actions](int index) {
        if (index >= 0 && index < actions.size())
            actions.at(index).run();
    });
}
