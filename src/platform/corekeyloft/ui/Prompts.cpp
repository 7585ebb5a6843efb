/*
 * Shows alerts, file panels, choice lists and print dialogs without blocking the caller. Each
 * DesktopPrompts method sets up a dialog that deletes itself on close, connects its finished
 * signal to the caller's callback and opens it, so the result arrives later from the event loop.
 * Callers reach these methods through Prompts::shared(), where an installed replacement takes
 * precedence over the desktop one.
 */
#include "platform/corekeyloft/ui/Prompts.h"

#include "platform/corekeyloft/ui/MVMacAlertController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace {
// Not owned: a replacement has to be uninstalled before it is destroyed. While this is null,
// shared() falls back to the desktop prompts.
Prompts* g_installed = nullptr;

QMessageBox::Icon iconForStyle(int style) {
    switch (style) {
    case MVMacAlertController::Informational:
        return QMessageBox::Information;
    case MVMacAlertController::Critical:
        return QMessageBox::Critical;
    case MVMacAlertController::Plain:
        return QMessageBox::NoIcon;
    // Takes Warning itself as well as unknown values.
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

// Opens without blocking: as a sheet over its window, or application-modal without one (open()
// would leave a dialog without a parent modal to nothing).
void present(QDialog* dialog) {
    if (dialog->parentWidget()) {
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}
} // namespace

Prompts& Prompts::shared() {
    static DesktopPrompts desktop;
    return g_installed ? *g_installed : desktop;
}

void Prompts::install(Prompts* prompts) {
    g_installed = prompts;
}

QMessageBox* DesktopPrompts::alert(const MVMacAlertController& alert, const QList<MVAlertAction>& actions,
                                   QWidget* window, std::function<void(int)> chosen) {
    auto* box =
        new QMessageBox(iconForStyle(alert.style()), alert.title(), alert.title(), QMessageBox::NoButton, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(alert.warningString().isEmpty()
                                ? alert.description()
                                : alert.description() + QStringLiteral("\n\n") + alert.warningString());
    // Texts are shown as they stand: nothing in them is taken as markup.
    box->setTextFormat(Qt::PlainText);
    // QMessageBox has no public setter for this label's format, so it is found by its internal
    // object name. It is created by setInformativeText() for a non-empty text, hence the order and
    // the null check.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (!alert.image().isNull())
        box->setIconPixmap(alert.image().pixmap(64, 64));
    // Kept in the order of `actions`, so a position here is also the action's index; Help is left
    // out.
    QList<QAbstractButton*> buttons;
    for (const MVAlertAction& action : actions)
        buttons.append(box->addButton(action.title(), roleForStyle(action.style())));
    // value(0) is null for an empty list, which then sets no default.
    if (auto* first = qobject_cast<QPushButton*>(buttons.value(0)))
        box->setDefaultButton(first);
    if (alert.showsHelp()) {
        // Help answers without closing the alert, as the user may still choose.
        QPushButton* help =
            box->addButton(QCoreApplication::translate("MVMacAlertController", "Help"), QMessageBox::HelpRole);
        // The button box relays clicks to the message box, which closes on them; cutting that link
        // keeps the alert open.
        if (auto* buttonBox = box->findChild<QDialogButtonBox*>())
            QObject::disconnect(help, nullptr, buttonBox, nullptr);
        // Captures a copy of the alert, as the box outlives this call.
        QObject::connect(help, &QPushButton::clicked, box, [alert] { alert.clickHelp(); });
    }
    if (alert.showsSuppressionButton()) {
        auto* check =
            new QCheckBox(QCoreApplication::translate("MVMacAlertController", "Do not show this message again"));
        // Copies of the alert share this bool, so an action handler sees the check box's last
        // state.
        check->setChecked(*alert.suppressionState());
        QObject::connect(check, &QCheckBox::toggled, box, [state = alert.suppressionState()](bool on) { *state = on; });
        box->setCheckBox(check);
    }
    // Maps the clicked button back to its action: the second of three gives 1, and closing without
    // a listed button gives -1.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, chosen = std::move(chosen)] {
        chosen(int(buttons.indexOf(box->clickedButton())));
    });
    if (window)
        box->setWindowModality(Qt::WindowModal);
    box->open();
    return box;
}

// The panel deletes itself on close, so the caller must not delete it. Cancelling still calls
// `done`, with an empty list.
void DesktopPrompts::filePanel(QFileDialog* panel, std::function<void(const QStringList&)> done) {
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? panel->selectedFiles() : QStringList());
    });
    present(panel);
}

void DesktopPrompts::choose(QWidget* window, const ChoiceRequest& request, std::function<void(int)> done) {
    auto* dialog = new QInputDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(request.objectName);
    dialog->setLabelText(request.label);
    dialog->setComboBoxItems(request.items);
    dialog->setComboBoxEditable(false);
    // By position: two items may read alike.
    auto* list = dialog->findChild<QComboBox*>();
    const qsizetype count = request.items.size();
    QObject::connect(dialog, &QDialog::finished, dialog, [list, count, done = std::move(done)](int result) {
        const int index = list ? list->currentIndex() : -1;
        // Accepting the last of three items gives 2; cancelling or an empty list gives -1.
        done(result == QDialog::Accepted && index >= 0 && index < count ? index : -1);
    });
    present(dialog);
}

// The dialog works on the caller's `printer`, which must outlive it.
void DesktopPrompts::printDialog(QPrinter* printer, QWidget* window, const QString& title,
                                 std::function<void(bool)> done) {
    auto* dialog = new QPrintDialog(printer, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    present(dialog);
}
