#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// What an import's file chooser shows.
struct OpenPanelRequest {
    QString title;
    QString message;
    QStringList fileTypes; // extensions without the dot
};

// What an export's save panel shows. With a format choice the panel carries the format
// pop-up, and the offered file types follow the chosen format.
struct SavePanelRequest {
    QString title;
    QString message;
    QString proposedName; // without extension
    QStringList fileTypes;
    bool formatChoice = false;
    int format = 0;
};

namespace ExportFormats {
enum Format { PlainCSV = 0, KeyloftCSV = 1, PlainText = 2 };
// The file types an entry-export panel offers for the format, the proposed one first;
// empty for an index outside the pop-up.
QStringList fileTypes(int format);
// Applies `fileTypes` to an open save panel: its filters, its default extension and the
// extension of the proposed name. Any other index changes nothing.
void apply(QFileDialog* panel, const QStringList& fileTypes);
} // namespace ExportFormats

// The import and export commands' QFileDialog panels, as they are handed to the prompts: the
// import chooser window-modal over the main window, the save panel application-modal, both
// starting in the user's Downloads folder.
namespace ImportExportFilePanels {
QFileDialog* openPanel(QWidget* window, const OpenPanelRequest& request);
// With a format choice, the panel's format pop-up is named "exportFormatButton".
QFileDialog* savePanel(QWidget* window, const SavePanelRequest& request);
// The index the save panel's format pop-up shows, or `fallback` without one.
int chosenFormat(const QFileDialog* panel, int fallback);
} // namespace ImportExportFilePanels
