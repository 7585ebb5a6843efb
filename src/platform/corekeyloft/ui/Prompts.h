#pragma once

#include "platform/corekeyloft/ui/MVAlertAction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MVMacAlertController;
class QFileDialog;
class QMessageBox;
class QPrinter;
class QWidget;

// What a choose-one sheet shows: a line of text over a pop-up of `items`.
struct ChoiceRequest {
    QString objectName;
    QString label;
    QStringList items;
};

// Everything the application asks the user through a window of its own: alerts, file panels
// (open, save, folder), choose-one sheets and the print dialog. Nothing blocks: each prompt
// opens window-modally over its window (application-modally without one) and reports the
// answer to its completion, later, from the event loop. The desktop prompts answer unless
// another answerer is installed (tests install ScriptedPrompts).
class Prompts {
public:
    virtual ~Prompts() = default;

    static Prompts& shared();
    static void install(Prompts* prompts); // null brings the desktop prompts back

    // The alert with its buttons `actions` (the alert's own, or OK). `chosen` gets the index of
    // the action the user chose, or -1 for none. Returns the box when one is shown.
    virtual QMessageBox* alert(const MVMacAlertController& alert, const QList<MVAlertAction>& actions, QWidget* window,
                               std::function<void(int)> chosen) = 0;
    // A file panel the caller made and set up (open, save or folder choice, its parent the
    // window), now owned by the prompts: `done` gets the chosen paths, empty on Cancel, while
    // the panel may still be read; the panel is deleted afterwards.
    virtual void filePanel(QFileDialog* panel, std::function<void(const QStringList&)> done) = 0;
    // `done` gets the index of the chosen item, or -1 on Cancel.
    virtual void choose(QWidget* window, const ChoiceRequest& request, std::function<void(int)> done) = 0;
    // The print dialog for `printer`: `done` gets whether the user chose Print.
    virtual void printDialog(QPrinter* printer, QWidget* window, const QString& title,
                             std::function<void(bool)> done) = 0;
};

// Real windows: QMessageBox, QFileDialog, QInputDialog and QPrintDialog, each opened with open().
class DesktopPrompts final : public Prompts {
public:
    QMessageBox* alert(const MVMacAlertController& alert, const QList<MVAlertAction>& actions, QWidget* window,
                       std::function<void(int)> chosen) override;
    void filePanel(QFileDialog* panel, std::function<void(const QStringList&)> done) override;
    void choose(QWidget* window, const ChoiceRequest& request, std::function<void(int)> done) override;
    void printDialog(QPrinter* printer, QWidget* window, const QString& title, std::function<void(bool)> done) override;
};
