/*
 * Asks the user to pick a category in an input dialog that does not block the caller, then hands
 * the picked category, or a null pointer on cancel, to a callback.
 */
#include "mainwindow/DialogPrompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputDialog>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("EditWindowController", text);
}

QInputDialog* sheet(QWidget* window) {
    auto* dialog = new QInputDialog(window);
    // With no parent window there is nothing to be modal to, so the whole application is blocked
    // instead.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}
} // namespace

void DialogPrompts::chooseCategory(QWidget* window, const QList<DMCategoryPtr>& choices,
                                   std::function<void(const DMCategoryPtr&)> done) {
    QInputDialog* dialog = sheet(window);
    dialog->setObjectName(QStringLiteral("SelectCategorySheet"));
    dialog->setLabelText(tr("Choose a category:"));
    QStringList names;
    for (const DMCategoryPtr& category : choices)
        names.append(category->name());
    dialog->setComboBoxItems(names);
    dialog->setComboBoxEditable(false);
    // By position: two categories may share a name.
    auto* list = dialog->findChild<QComboBox*>();
    // The choices are captured by value, as open() returns at once and the caller's list may be
    // gone by then.
    QObject::connect(dialog, &QDialog::finished, dialog, [list, done, choices](int result) {
        const int index = list ? list->currentIndex() : -1;
        done(result == QDialog::Accepted && index >= 0 && index < choices.size() ? choices.at(index) : DMCategoryPtr());
    });
    dialog->open();
}
