#include "DialogPrompts.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("EditWindowController", text);
}

QInputDialog* sheet(QWidget* window) {
    auto* dialog = new QInputDialog(window);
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
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, choices, names](int result) {
        const qsizetype index = names.indexOf(dialog->textValue());
        done(result == QDialog::Accepted && index >= 0 ? choices.at(index) : DMCategoryPtr());
    });
    dialog->open();
}
