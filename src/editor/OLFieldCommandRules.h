#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Drag type of the fields table's rows: the dragged row indexes.
inline const QString MyPrivateTableViewDataType = QStringLiteral("MyPrivateTableViewDataType");

// The widget-free rules of the field commands: where a dragged field lands and how to move
// it back, the texts of the Add menu and of the undo steps, the New Label panel's checks and
// the data of a dragged row.
class OLFieldCommandRules {
public:
    // The index a field at `from` ends at when dropped above row `dropRow`.
    static int movedIndex(int from, int dropRow);
    // The drop row that brings a field now at `current` back to index `former`.
    static int restoringDropRow(int former, int current);

    // An Add menu item's title: the label's name, "Untitled" when it has none.
    static QString addMenuTitle(const QString& labelName);
    // The label's name in an undo step's name ("Field" when it has none).
    static QString undoNameSubject(const QString& labelName);

    // The New Label panel's name: spaces and tabs trimmed from both ends.
    static QString trimmedLabelName(const QString& name);
    // The panel's error for a name and a chosen mode position (-1: none), or none when the
    // label can be made.
    static std::optional<QString> newLabelError(const QString& trimmedName, int modePosition);

    // Dragged rows and the table they come from.
    struct DraggedRows {
        quint64 source = 0;
        QList<int> rows;
    };
    static QByteArray encodeRowIndexes(const DraggedRows& dragged);
    // None when the data is no list of row indexes.
    static std::optional<DraggedRows> decodeRowIndexes(const QByteArray& data);
};
