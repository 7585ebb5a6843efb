/*
 * Carries out one action on a chosen entry or field. What is typed goes through typeScript(),
 * which turns down an invalid script or an unusable display while the panel is still there to show
 * the reason. The panel is reached only through the handlers, which are called without a check and
 * so must all be set.
 */
#include "quickaccess/OLHKEntryActions.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "quickaccess/OLHKAutoType.h"
#include "quickaccess/OLHKEntryScripts.h"
#include "quickaccess/OLSWKScript.h"

#include <QApplication>
#include <QUrl>

OLHKEntryActions::OLHKEntryActions(OLHKAutoType& autoType, Handlers handlers)
    : m_autoType(autoType), m_handlers(std::move(handlers)) {}

void OLHKEntryActions::typeScript(const OLSWKScript& script, unsigned long target) {
    if (!script.isValid()) {
        QApplication::beep();
        m_handlers.showMessage(script.error());
        return;
    }
    if (!m_autoType.isAvailable()) {
        m_handlers.showMessage(m_autoType.reason());
        return;
    }
    // Hidden before typing starts, so that the panel gives up the keyboard; the typist then waits
    // for the target to have it.
    m_handlers.orderOut();
    m_autoType.type(script, target);
}

void OLHKEntryActions::typeDefaultAction(const DMEntryPtr& entry, unsigned long target) {
    if (!entry) {
        QApplication::beep();
        return;
    }
    // fields() is read right after, so the associations have to be loaded first.
    entry->loadAssociations();
    typeScript(OLHKEntryScripts::defaultAction(entry->fields()), target);
}

void OLHKEntryActions::useField(const DMFieldPtr& field, const DMEntryPtr& entry, unsigned long target) {
    if (!field)
        return;
    if (field->isURL()) {
        QString address = field->value().trimmed();
        QUrl url(address);
        // A bare host name has no scheme, and QUrl would take it for a relative path; an address
        // with a scheme is left as it is.
        if (url.scheme().isEmpty())
            url = QUrl(QStringLiteral("http://%1").arg(address));
        m_handlers.orderOut();
        if (MVBundledURLHandler::sharedHandler().openURL(url))
            m_handlers.openedAddress();
        return;
    }
    if (field->isSWKAction()) {
        typeScript(OLSWKScript::parse(field->value(), OLHKEntryScripts::lookupForFields(entry->fields())), target);
        return;
    }
    // Without a code usableValue() would give an empty string, and the user would not learn that
    // the key is the trouble.
    if (field->isTOTP() && !field->currentTOTPCode()) {
        QApplication::beep();
        m_handlers.showMessage(tr("Invalid Key"));
        return;
    }
    // A value is typed as it stands: its "<tab>" is text, not a key.
    typeScript(OLSWKScript::literal(OLHKEntryScripts::usableValue(*field)), target);
}

void OLHKEntryActions::copyField(const DMFieldPtr& field) {
    if (!field) {
        QApplication::beep();
        return;
    }
    MVEraseboard::sharedEraseboard().setString(OLHKEntryScripts::usableValue(*field));
    m_handlers.showMessage(tr("Copied %1.").arg(field->type() ? field->type()->name() : tr("the field")));
}

void OLHKEntryActions::editEntry(const DMEntryPtr& entry) {
    if (!entry) {
        QApplication::beep();
        return;
    }
    // Copied out first: entry is only a reference to the caller's pointer, which the orderOut
    // handler might reset.
    const QString key = entry->key();
    m_handlers.orderOut();
    if (ApplicationDelegate* app = ApplicationDelegate::shared()) {
        app->showMainWindow();
        app->editEntryWithGUID(key);
    }
}
