#pragma once

#include <QDate>
#include <QMarginsF>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The printed backup of the sync key: the two encrypted QR codes side by side with their names,
// the date of the printout and a few lines on what the sheet is for. Printed with margins of
// 0 (top), 20 (bottom), 20 (left) and 20 (right) points.
class OLSyncKeyPrintout {
public:
    static QMarginsF margins() { return QMarginsF(20, 0, 20, 20); }

    // The date as the printout shows it: the user's locale, day, abbreviated month and year.
    static QString dateText(const QDate& date);
    // Sets the margins on the printer and paints one page; false when the printer can't be
    // painted on or a code can't be drawn.
    static bool print(QPrinter* printer, const QString& firstCode, const QString& secondCode, const QDate& date);
    // Asks with the print dialog over `parent` (through the prompts), then prints; `done` gets
    // false when the dialog was cancelled or the printing failed.
    static void printWithDialog(QPrinter* printer, QWidget* parent, const QString& firstCode, const QString& secondCode,
                                const QDate& date, std::function<void(bool printed)> done);
};
