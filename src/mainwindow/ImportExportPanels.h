#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

// The file panels of the import and export commands. The window uses FileDialogPanels;
// tests answer in place of the user.
class ImportExportPanels {
public:
    virtual ~ImportExportPanels() = default;
    // `done` gets the chosen file, or an empty path when the user cancelled.
    virtual void chooseFile(QWidget* window, const OpenPanelRequest& request,
                            std::function<void(const QString&)> done) = 0;
    // `done` gets the destination (empty on Cancel) and the format pop-up's index.
    virtual void chooseDestination(QWidget* window, const SavePanelRequest& request,
                                   std::function<void(const QString&, int)> done) = 0;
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

// QFileDialog panels: the import chooser window-modal over the main window, the save panel
// application-modal, both starting in the user's Downloads folder.
class FileDialogPanels : public ImportExportPanels {
public:
    void chooseFile(QWidget* window, const OpenPanelRequest& request,
                    std::function<void(const QString&)> done) override;
    void chooseDestination(QWidget* window, const SavePanelRequest& request,
                           std::function<void(const QString&, int)> done) override;

    // The save panel as chooseDestination opens it, for a look before it runs.
    static QFileDialog* makeSavePanel(QWidget* window, const SavePanelRequest& request);
};
