#include "platform/corekeyloft/ui/MVMacAlertController.h"

#include "platform/corekeyloft/ui/AlertAnswerer.h"
#include "platform/foundation/Error.h"
#include "platform/corekeyloft/ui/OLAlertHelpDelegate.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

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

namespace {

QMessageBox::Icon iconForStyle(int style) {
    switch (style) {
    case MVMacAlertController::Informational:
        return QMessageBox::Information;
    case MVMacAlertController::Critical:
        return QMessageBox::Critical;
    case MVMacAlertController::Plain:
        return QMessageBox::NoIcon;
    default:
        return QMessageBox::Warning;
    }
}

QMessageBox::ButtonRole roleForStyle(int style) {
    switch (style) {
    case MVAlertAction::Cancel:
        return QMessageBox::RejectRole;
    case MVAlertAction::Destructive:
        return QMessageBox::DestructiveRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

} // namespace

QMessageBox* MVMacAlertController::presentAlert(QWidget* window) const {
    QList<MVAlertAction> actions = m_actions;
    if (actions.isEmpty())
        actions.append(MVAlertAction::actionWithTitle(QCoreApplication::translate("MVMacAlertController", "OK"),
                                                      MVAlertAction::Default));

    if (AlertAnswerer* answerer = AlertAnswerer::installed()) {
        const int index = answerer->chooseAction(*this);
        if (index >= 0 && index < actions.size())
            QTimer::singleShot(0, qApp, [action = actions.at(index)] { action.run(); });
        return nullptr;
    }

    auto* box = new QMessageBox(iconForStyle(m_style), m_title, m_title, QMessageBox::NoButton, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(m_warning.isEmpty() ? m_description : m_description + QStringLiteral("\n\n") + m_warning);
    // Texts are shown as they stand: nothing in them is taken as markup.
    box->setTextFormat(Qt::PlainText);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (!m_image.isNull())
        box->setIconPixmap(m_image.pixmap(64, 64));
    QList<QAbstractButton*> buttons;
    for (const MVAlertAction& action : actions) {
        QAbstractButton* button = box->addButton(action.title(), roleForStyle(action.style()));
        buttons.append(button);
    }
    if (auto* first = qobject_cast<QPushButton*>(buttons.constFirst()))
        box->setDefaultButton(first);
    if (m_showsHelp) {
        // Help answers without closing the alert, as the user may still choose.
        QPushButton* help =
            box->addButton(QCoreApplication::translate("MVMacAlertController", "Help"), QMessageBox::HelpRole);
        if (auto* buttonBox = box->findChild<QDialogButtonBox*>())
            QObject::disconnect(help, nullptr, buttonBox, nullptr);
        QObject::connect(help, &QPushButton::clicked, box, [alert = *this] { alert.clickHelp(); });
    }
    if (m_showsSuppression) {
        auto* check =
            new QCheckBox(QCoreApplication::translate("MVMacAlertController", "Do not show this message again"));
        check->setChecked(*m_suppressed);
        QObject::connect(check, &QCheckBox::toggled, box, [state = m_suppressed](bool on) { *state = on; });
        box->setCheckBox(check);
    }
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, actions] {
        const int index = int(buttons.indexOf(box->clickedButton()));
        if (index >= 0)
            actions.at(index).run();
    });
    if (window)
        box->setWindowModality(Qt::WindowModal);
    box->open();
    return box;
}
