/*
 * Builds the import and export QFileDialog objects and returns them configured but not yet shown,
 * so the caller opens them and reads the answer. Both builders start from makePanel and add the
 * message, and the save panel then passes its file types through ExportFormats::apply. When a
 * format choice is wanted, the pop-up calls that same function again on a change of index, which
 * keeps filters, default suffix and proposed name in step. chosenFormat later finds the pop-up by
 * its object name, so it has to run while the dialog still exists.
 */
#include "mainwindow/ImportExportFilePanels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace {
QString tr(const char* text) {
    // The context string is part of the lookup key, so translations for this file are found under
    // EditWindowController.
    return QCoreApplication::translate("EditWindowController", text);
}

QString downloadsFolder() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    return folders.isEmpty() ? QString() : folders.first();
}

QStringList nameFilters(const QStringList& fileTypes) {
    QStringList filters;
    // The type "csv" becomes the filter "CSV (*.csv)".
    for (const QString& type : fileTypes)
        filters << QStringLiteral("%1 (*.%2)").arg(type.toUpper(), type);
    filters << tr("All Files (*)"); // other types are allowed too
    return filters;
}

QFileDialog* makePanel(QWidget* window, const QString& title) {
    auto* panel = new QFileDialog(window, title);
    // The dialog deletes itself once closed, so results must be read no later than its finishing
    // signals, and a kept pointer needs a guard.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The message and the format pop-up live in the dialog's own layout.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    if (const QString folder = downloadsFolder(); !folder.isEmpty())
        panel->setDirectory(folder);
    return panel;
}

// A line of text above the panel's own widgets.
void addMessage(QFileDialog* panel, const QString& message) {
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    if (!grid || message.isEmpty())
        return;
    auto* label = new QLabel(message, panel);
    label->setObjectName(QStringLiteral("panelMessage"));
    label->setWordWrap(true);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
}
} // namespace

QStringList ExportFormats::fileTypes(int format) {
    switch (format) {
    case PlainCSV:
    case KeyloftCSV:
        return {QStringLiteral("csv"), QStringLiteral("txt")};
    case PlainText:
        return {QStringLiteral("txt"), QStringLiteral("csv")};
    default:
        // An unknown index gives an empty list, which apply takes as "leave the panel alone".
        return {};
    }
}

void ExportFormats::apply(QFileDialog* panel, const QStringList& fileTypes) {
    if (!panel || fileTypes.isEmpty())
        return;
    const QStringList filters = nameFilters(fileTypes);
    panel->setNameFilters(filters);
    panel->selectNameFilter(filters.first());
    panel->setDefaultSuffix(fileTypes.first());
    // The proposed name takes the new extension when it carries one of the offered ones.
    const QString chosen = panel->selectedFiles().value(0);
    QString name = chosen.isEmpty() ? QString() : QFileInfo(chosen).fileName();
    const QString suffix = QFileInfo(name).suffix();
    // With "entries.csv" and the types txt, csv, the suffix "csv" is offered, so the name becomes
    // "entries.txt". A name such as "entries.v2" keeps its ending, because "v2" is not an offered
    // type.
    if (!name.isEmpty() && fileTypes.contains(suffix, Qt::CaseInsensitive)) {
        // Only the suffix is cut and the dot stays, which is why the new type is appended without
        // one.
        name.chop(suffix.size());
        panel->selectFile(name + fileTypes.first());
    }
}

QFileDialog* ImportExportFilePanels::savePanel(QWidget* window, const SavePanelRequest& request) {
    QFileDialog* panel = makePanel(window, request.title);
    panel->setObjectName(QStringLiteral("exportSavePanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setWindowModality(Qt::ApplicationModal);
    addMessage(panel, request.message);
    const QStringList types = request.formatChoice ? ExportFormats::fileTypes(request.format) : request.fileTypes;
    const QString extension = types.value(0);
    // The name is selected before apply runs, because apply reads it back from the panel to adjust
    // its extension.
    panel->selectFile(extension.isEmpty() ? request.proposedName : request.proposedName + u'.' + extension);
    ExportFormats::apply(panel, types);
    if (request.formatChoice) {
        auto* grid = qobject_cast<QGridLayout*>(panel->layout());
        auto* format = new QComboBox(panel);
        format->setObjectName(QStringLiteral("exportFormatButton"));
        // The order must match ExportFormats::Format, since the pop-up's index is passed to
        // fileTypes as the format.
        format->addItems({tr("CSV"), tr("Keyloft CSV"), tr("Plain Text")});
        format->setCurrentIndex(request.format >= 0 && request.format < format->count() ? request.format : 0);
        // Connected after the initial index is set, so setting it does not trigger a second apply.
        QObject::connect(format, &QComboBox::currentIndexChanged, panel,
                         [panel](int index) { ExportFormats::apply(panel, ExportFormats::fileTypes(index)); });
        if (grid) {
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(tr("Format:"), panel), row, 0);
            grid->addWidget(format, row, 1, 1, grid->columnCount() - 1);
        }
    }
    return panel;
}

QFileDialog* ImportExportFilePanels::openPanel(QWidget* window, const OpenPanelRequest& request) {
    QFileDialog* panel = makePanel(window, request.title);
    panel->setObjectName(QStringLiteral("importOpenPanel"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // Window-modal needs a parent window to block; without one the dialog blocks the whole
    // application.
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    addMessage(panel, request.message);
    QStringList patterns;
    for (const QString& type : request.fileTypes)
        patterns << QStringLiteral("*.") + type;
    // The types share a single filter, for example "Title (*.csv *.txt)", with no entry for other
    // files.
    panel->setNameFilter(QStringLiteral("%1 (%2)").arg(request.title, patterns.join(u' ')));
    return panel;
}

int ImportExportFilePanels::chosenFormat(const QFileDialog* panel, int fallback) {
    // The name must stay equal to the one savePanel gives the pop-up, otherwise the fallback is
    // returned even though a format was chosen.
    const auto* format = panel ? panel->findChild<QComboBox*>(QStringLiteral("exportFormatButton")) : nullptr;
    return format ? format->currentIndex() : fallback;
}
