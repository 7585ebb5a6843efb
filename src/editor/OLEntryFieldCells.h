#pragma once

#include "editor/MVStringDisplayFormatter.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

class OLEntryViewController;
class OLFieldCellView;
class QVariantAnimation;

// The cells of an entry editor's fields table: a label cell and a value cell of the field's
// kind for every row, the row heights and the width of the label column. Owned by its entry
// editor, whose entry, editing state and selection it reads. A value typed into a cell becomes
// one undo step of the editor when the typing ends.
class OLEntryFieldCells : public QObject {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    // A child of `view`; sets up the label column and the row heights of the view's table.
    explicit OLEntryFieldCells(OLEntryViewController& view);

    // Makes the cells of every row and measures the rows again.
    void makeCells();
    void configureCells(int row);
    OLFieldCellView* cellAt(int row, int column) const;

    double heightOfRow(int row);
    void recalculateAllRowHeights();
    void resizeFieldLabelColumnWidth();

private:
    OLEntryViewController& m_view;
    MVStringDisplayFormatter m_totpFormatter{MVStringDisplayFormatter::OneTimeCode};
    QVariantAnimation* m_labelColumnAnimation;
    // The value of the cell being typed into, as it was when the typing began.
    QString m_undoTextViewValue;
};
