/*
 * Runs the password page: each edit re-checks the shown pair of fields and refreshes the strength
 * warning, and setPassword passes the accepted text to the set-up controller, which creates the
 * database and reports back through a callback. The masking button's checked state is the one
 * record of which pair is in use, and toggling it moves the text across. The control pointers are
 * null until attach has run, so it must come before any method that reads them.
 */
#include "document/OLSetupMasterPasswordStep.h"

#include "platform/corekeyloft/MVPasswordStrength.h"
#include "document/OLSetupViewController.h"
#include "platform/sealbase/SealbaseManager.h"
#include "ui_OLSetupViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Not blank after trimming spaces and tabs, and acceptable to the database, which the
// unlock checks too: a password chosen here can always be typed at the unlock screen.
bool meetsPasswordRequirements(const QString& text) {
    // Stays true for text made only of spaces and tabs, so a space followed by a tab is refused.
    // For " a" the loop stops at the letter, and the leading space remains part of the password.
    bool onlySpaceOrTab = true;
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) {
            onlySpaceOrTab = false;
            break;
        }
    }
    return !text.isEmpty() && !onlySpaceOrTab && SealbaseManager::passwordIsValid(text);
}

} // namespace

OLSetupMasterPasswordStep::OLSetupMasterPasswordStep(OLSetupViewController* setup)
    : m_setup(setup), m_strengthMeter(std::make_unique<MVPasswordStrength>()) {}

// Defined here, where MVPasswordStrength is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
OLSetupMasterPasswordStep::~OLSetupMasterPasswordStep() = default;

void OLSetupMasterPasswordStep::attach(const Ui::OLSetupViewController& ui) {
    m_passwordField = ui.passwordField;
    m_unmaskedPasswordField = ui.unmaskedPasswordField;
    m_confirmationField = ui.confirmationField;
    m_unmaskedConfirmationField = ui.unmaskedConfirmationField;
    m_maskingButton = ui.maskingButton;
    m_warningsTextView = ui.warningsTextView;
    m_errorField = ui.errorField;
    m_spinningIndicator = ui.spinningIndicator;
    m_passwordButton = ui.passwordButton;
    m_unmaskedPasswordField->hide();
    m_unmaskedConfirmationField->hide();
    m_errorField->hide();
    m_spinningIndicator->hide();

    // The set-up controller is the connections' context: this step lives exactly as long.
    for (QLineEdit* edit :
         {m_passwordField, m_confirmationField, m_unmaskedPasswordField, m_unmaskedConfirmationField}) {
        // textEdited fires for the user's typing but not for setText or clear, so moving text
        // between the pairs or emptying the fields does not run the validation again.
        QObject::connect(edit, &QLineEdit::textEdited, m_setup, [this] { controlTextDidChange(); });
        QObject::connect(edit, &QLineEdit::returnPressed, m_setup, [this] {
            // Return obeys the same condition as a click: while the button is disabled, whether
            // for invalid text or a creation in progress, it does nothing.
            if (m_passwordButton->isEnabled())
                setPassword();
        });
    }
    QObject::connect(m_maskingButton, &QPushButton::toggled, m_setup,
                     [this](bool masked) { togglePasswordMasking(masked); });
    QObject::connect(m_passwordButton, &QPushButton::clicked, m_setup, [this] { setPassword(); });
}

// Checked means masked. Reading the wrong pair would give an empty string after a toggle, because
// togglePasswordMasking clears the fields it leaves.
QString OLSetupMasterPasswordStep::shownPassword() const {
    return m_maskingButton->isChecked() ? m_passwordField->text() : m_unmaskedPasswordField->text();
}

QString OLSetupMasterPasswordStep::shownConfirmation() const {
    return m_maskingButton->isChecked() ? m_confirmationField->text() : m_unmaskedConfirmationField->text();
}

bool OLSetupMasterPasswordStep::passwordsAreValid() const {
    const QString password = shownPassword();
    const QString confirmation = shownConfirmation();
    return meetsPasswordRequirements(password) && meetsPasswordRequirements(confirmation) && password == confirmation;
}

void OLSetupMasterPasswordStep::controlTextDidChange() {
    m_passwordButton->setEnabled(passwordsAreValid());
    updatePasswordWarnings();
}

// Scores of 4 and above clear the warning; 3 and below go on to the meter's own text. A missing
// score reads as 0 and so counts as weak. Only the password is rated, not its confirmation.
void OLSetupMasterPasswordStep::updatePasswordWarnings() {
    const QString password = shownPassword();
    if (password.isEmpty()) {
        m_warningsTextView->clear();
        return;
    }
    const QVariantMap strength = m_strengthMeter->strengthOfPassword(password);
    if (strength.value(MVPasswordStrengthScoreKey).toInt() > 3) {
        m_warningsTextView->clear();
        return;
    }
    const QString warning = strength.value(MVPasswordStrengthWarningTextKey).toString();
    if (!warning.isEmpty())
        m_warningsTextView->setText(warning);
}

void OLSetupMasterPasswordStep::togglePasswordMasking(bool masked) {
    // A call from code may come before the button has changed. Setting the button emits toggled,
    // which re-enters with both states equal and does the move once; returning here avoids a
    // second pass that would copy the emptied fields over the text.
    if (m_maskingButton->isChecked() != masked) {
        m_maskingButton->setChecked(masked); // comes back here through toggled
        return;
    }
    QLineEdit* from[] = {masked ? m_unmaskedPasswordField : m_passwordField,
                         masked ? m_unmaskedConfirmationField : m_confirmationField};
    QLineEdit* to[] = {masked ? m_passwordField : m_unmaskedPasswordField,
                       masked ? m_confirmationField : m_unmaskedConfirmationField};
    // Copies before clearing, so that the text is in one pair at a time. The button's enabled
    // state needs no update, since the same text is still shown.
    for (int i = 0; i < 2; ++i) {
        to[i]->setText(from[i]->text());
        from[i]->clear();
        from[i]->hide();
        to[i]->show();
    }
    m_maskingButton->setText(masked ? tr("Show") : tr("Hide"));
    QWidget::setTabOrder(m_maskingButton, masked ? m_passwordField : m_unmaskedPasswordField);
}

void OLSetupMasterPasswordStep::setPassword() {
    // Checked again because the set-up controller exposes this as an action, which can be called
    // without going through the button's enabled state.
    if (!passwordsAreValid()) {
        m_errorField->setText(tr("Password is not valid, try again"));
        m_errorField->show();
        return;
    }
    m_errorField->hide();
    m_spinningIndicator->show();
    m_passwordButton->setEnabled(false);
    // Must be read before the fields are cleared below. As clear emits no textEdited, the button
    // stays disabled while the database is being created, and after a failure until the user types
    // again.
    QString password = shownPassword();
    // The text has been read: it stays in no field.
    for (QLineEdit* edit : {m_passwordField, m_confirmationField, m_unmaskedPasswordField, m_unmaskedConfirmationField})
        edit->clear();
    m_warningsTextView->clear();

    QPointer<OLSetupViewController> self(m_setup);
    // The callback arrives later, so it reaches the step through the guarded controller rather
    // than through this. The false argument means the sample data is not deferred.
    m_setup->createDatabaseWithPassword(std::move(password), false, [self](bool created) {
        if (!self)
            return;
        self->m_passwordStep->m_spinningIndicator->hide();
        self->passwordStepDidCreateDatabase(created);
    });
}
