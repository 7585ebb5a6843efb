/*
 * Fills each row of the fields table with a label widget and a value widget, and keeps the row
 * heights and the label column's width in step with them. makeCells() runs configureCells() over
 * the rows, then empties the height cache so that heightOfRow() measures afresh. The widgets
 * report back through signals: a chosen label goes to the field commands, while activation and
 * typed text return to this object and the editor. Text typed between the begin and end signals
 * becomes one undo step through m_undoTextViewValue. Column width changes share one animation, and
 * rows are measured when it finishes.
 */
#include "editor/OLEntryFieldCells.h"

#include "platform/datamodel/DMEntry.h"
#include "editor/MVTOTPProgressView.h"
#include "editor/OLAutoCompleteTextView.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldMultiLineCellView.h"
#include "editor/OLFieldTOTPCellView.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldWebsiteCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLLabelColumnWidth.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QVariantAnimation>

namespace {
constexpr int LabelColumnAnimationMs = 400;
constexpr double OtherTableRowHeight = 20;
} // namespace

OLEntryFieldCells::OLEntryFieldCells(OLEntryViewController& view)
    : QObject(&view), m_view(view), m_labelColumnAnimation(new QVariantAnimation(this)) {
    OLFieldsTableView* table = m_view.m_fieldsView;
    table->setColumnWidth(OLFieldsTableView::LabelColumn, int(OLLabelColumnWidth::MinimumWidth));
    table->setHeightOfRow([this](int row) { return heightOfRow(row); });
    // Resizes made while the animation runs are passed over, so the rows are not all measured
    // again at each step of it; the finished signal does that once, at the final width.
    connect(table, &OLFieldsTableView::columnDidResize, this, [this]() {
        if (m_labelColumnAnimation->state() != QAbstractAnimation::Running)
            recalculateAllRowHeights();
    });
    m_labelColumnAnimation->setDuration(LabelColumnAnimationMs);
    connect(m_labelColumnAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& width) {
        m_view.m_fieldsView->setColumnWidth(OLFieldsTableView::LabelColumn, qRound(width.toDouble()));
    });
    connect(m_labelColumnAnimation, &QVariantAnimation::finished, this, &OLEntryFieldCells::recalculateAllRowHeights);
}

void OLEntryFieldCells::makeCells() {
    for (int row = 0; row < m_view.m_fieldsModel->rowCount(); ++row)
        configureCells(row);
    recalculateAllRowHeights();
}

void OLEntryFieldCells::configureCells(int row) {
    const DMFieldPtr field = m_view.m_fieldsModel->fieldAtRow(row);
    if (!field)
        return;
    // Made without a parent: setIndexWidget() at the end of this method hands both widgets to the
    // table.
    auto* label = new OLFieldLabelCellView;
    label->setIsEditing(m_view.m_editing);
    label->setObjectValue(field);
    if (m_view.m_editing)
        label->setLabels(m_view.m_fieldCommands->typesList());
    connect(label, &OLFieldLabelCellView::labelChosen, m_view.m_fieldCommands, &OLEntryFieldCommands::labelChosen);
    // Asks the cell for its field when the signal comes, and does nothing if it holds none by
    // then.
    connect(label, &OLFieldLabelCellView::movedOnToValue, this, [this](OLFieldLabelCellView* cell) {
        if (const DMFieldPtr field = cell->objectValue())
            m_view.beginEditingValueLater(field, false);
    });
    const bool masked = m_view.isShownMasked(field.data());
    const QString identifier = OLFieldCellRules::valueCellIdentifier(*field);
    OLFieldCellView* value = nullptr;
    // The two identifiers are tried first, so a one-time code or website field gets its own cell
    // even if it would also count as many lines. What is left falls to the one-line cell.
    if (identifier == kTOTPCellViewIdentifier) {
        auto* cell = new OLFieldTOTPCellView;
        cell->setIsEditing(m_view.m_editing);
        cell->setDisplayedMasked(masked);
        // The cells get the address of this object's single formatter, so the one-time code cells
        // of all rows share it and it has to outlive them.
        cell->setFormatter(&m_totpFormatter);
        cell->setObjectValue(field);
        value = cell;
    } else if (identifier == kWebsiteCellViewIdentifier) {
        auto* cell = new OLFieldWebsiteCellView;
        cell->setObjectValue(field);
        cell->setDisplayedMasked(masked);
        cell->setIsEditing(m_view.m_editing);
        value = cell;
    } else if (OLFieldCellRules::showsOnManyLines(*field)) {
        auto* cell = new OLFieldMultiLineCellView;
        cell->setIsEditing(m_view.m_editing);
        cell->setDisplayedMasked(masked);
        cell->setObjectValue(field);
        value = cell;
    } else {
        auto* cell = new OLFieldValueCellView;
        cell->setIsEditing(m_view.m_editing);
        cell->setDisplayedMasked(masked);
        cell->setObjectValue(field);
        value = cell;
    }
    value->setObjectName(identifier);
    // Suggestions are attached only where the cell offers a line edit; for the others
    // editableField() is null and this is skipped.
    if (QLineEdit* text = value->editableField()) {
        auto* completion =
            new OLAutoCompleteTextView(text, field, m_view.m_suggestionLoader, m_view.m_undoStack, value);
        connect(completion, &OLAutoCompleteTextView::suggestionAccepted, this,
                [this] { m_view.m_fieldsView->setFocus(); });
    }
    m_view.m_fieldActions->watchCell(label);
    m_view.m_fieldActions->watchCell(value);
    // The font is set on each nested widget too, because Qt does not pass a parent's font down to
    // a child that has set its own.
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(value)}) {
        widget->setFont(m_view.preferredFont());
        for (QWidget* part : widget->findChildren<QWidget*>())
            part->setFont(m_view.preferredFont());
    }
    label->setObjectName(kLabelCellViewIdentifier);
    const bool selected = m_view.selectedField() == field;
    for (OLFieldCellView* cell : {static_cast<OLFieldCellView*>(label), value}) {
        cell->setBackgroundStyle(selected ? OLFieldCellView::BackgroundStyle::Emphasized
                                          : OLFieldCellView::BackgroundStyle::Normal);
        connect(cell, &OLFieldCellView::activated, this, [this](OLFieldCellView* c) {
            // The row is looked up at the time of the signal, since `row` may be out of date by
            // then: a cell made for row 4 finds row 3 after a field above it was removed. A field
            // no longer in the table gives -1 and selects nothing.
            const int r = m_view.m_fieldsModel->rowOfField(c->objectValue().data());
            if (r >= 0 && m_view.m_fieldsView->currentIndex().row() != r)
                m_view.m_fieldsView->selectRow(r);
        });
    }
    // One string serves all the cells, which works because typing goes on in one cell at a time.
    // It is filled here and emptied when typing ends.
    connect(value, &OLFieldCellView::textDidBeginEditing, this,
            [this](OLFieldCellView* cell) { m_undoTextViewValue = cell->textAtBeginEditing(); });
    connect(value, &OLFieldCellView::textDidChange, &m_view, &OLEntryViewController::controlTextDidChange);
    connect(value, &OLFieldCellView::textDidEndEditing, this, [this](OLFieldCellView* cell) {
        const DMFieldPtr edited = cell->objectValue();
        // Compares the field's value, not the cell's text, so the typed text must have reached the
        // field by now. Going from "abc" to "abcd" and back to "abc" leaves no undo step; ending
        // on "abcd" leaves one.
        if (edited && edited->value() != m_undoTextViewValue) {
            const QString before = m_undoTextViewValue;
            m_view.pushUndo(tr("Change Field Value"), before, edited->value(),
                            [this, edited](const QVariant& text) { m_view.setFieldValue(text.toString(), edited); });
        }
        m_undoTextViewValue.clear();
    });
    m_view.m_fieldsView->setIndexWidget(m_view.m_fieldsModel->index(row, OLFieldsTableView::LabelColumn), label);
    m_view.m_fieldsView->setIndexWidget(m_view.m_fieldsModel->index(row, OLFieldsTableView::ValueColumn), value);
}

// Null when the row has no widget in that column or the widget is not a field cell, so callers
// have to check.
OLFieldCellView* OLEntryFieldCells::cellAt(int row, int column) const {
    return qobject_cast<OLFieldCellView*>(m_view.m_fieldsView->indexWidget(m_view.m_fieldsModel->index(row, column)));
}

double OLEntryFieldCells::heightOfRow(int row) {
    const DMFieldPtr field = m_view.m_fieldsModel->fieldAtRow(row);
    if (!field)
        return OtherTableRowHeight;
    // A height found in the cache is returned without looking at the text or font, so whatever
    // changes those has to clear the cache first.
    if (const std::optional<double> cached = m_view.m_fieldsView->getCachedHeightForField(field.data()))
        return *cached;
    QString text =
        OLFieldCellRules::displayedTextForHeight(*field, m_view.m_editing, MVTOTPProgressView::currentTime());
    // A one-line cell cuts a long value at its end: its row is one line high.
    if (!text.isEmpty() && !field->isTOTP() && !OLFieldCellRules::showsOnManyLines(*field))
        text = QStringLiteral("M");
    return m_view.m_fieldsView->setCachedHeightOfText(text, m_view.preferredFont(), field.data());
}

// The cache has to be emptied before the table is told, or heightOfRow() would answer with the old
// heights.
void OLEntryFieldCells::recalculateAllRowHeights() {
    m_view.m_fieldsView->clearAllCachedHeights();
    if (m_view.m_fieldsModel->rowCount() > 0)
        m_view.m_fieldsView->noteHeightOfRowsChanged();
}

void OLEntryFieldCells::resizeFieldLabelColumnWidth() {
    const QFontMetricsF metrics(m_view.preferredFont());
    QList<double> widths;
    // A field without a label type counts as an empty name of width 0. Without an entry the list
    // stays empty and widthForLabels() decides alone.
    if (const DMEntryPtr entry = m_view.m_entry)
        for (const DMFieldPtr& field : entry->fields())
            widths.append(metrics.horizontalAdvance(field->type() ? field->type()->name() : QString()));
    const double width = OLLabelColumnWidth::widthForLabels(widths, m_view.m_fieldsView->width());
    const int current = m_view.m_fieldsView->columnWidth(OLFieldsTableView::LabelColumn);
    // Compared in whole pixels: a wanted width of 92.4 with the column at 92 starts no animation.
    if (qRound(width) == current)
        return;
    // stop() does not emit finished, so an interrupted run measures nothing; both paths below see
    // to that themselves.
    m_labelColumnAnimation->stop();
    if (!m_view.isVisible()) {
        m_view.m_fieldsView->setColumnWidth(OLFieldsTableView::LabelColumn, qRound(width));
        recalculateAllRowHeights();
        return;
    }
    // Starts from the width the column has now, so a run that replaces an interrupted one goes on
    // from there without a jump.
    m_labelColumnAnimation->setStartValue(double(current));
    m_labelColumnAnimation->setEndValue(width);
    m_labelColumnAnimation->start();
}
