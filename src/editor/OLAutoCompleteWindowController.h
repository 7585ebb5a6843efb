#pragma once

#include "editor/MVCompletionResult.h"

#include <QFrame>

#include <memory>

class QListWidget;
namespace Ui {
class OLAutoCompleteWindowController;
}

// The borderless pop-up below a field being typed into. It shows one of three lists, by the
// completion type: the suggestions (type 1), the suggestions and the fill templates of a
// helper-agent field (type 2), or the password review and warnings (types 3 and 4), whose
// rows are read, not chosen. Made for a review it takes the keyboard and closes on Escape or a
// click outside; made for typing it never takes the focus from the field.
class OLAutoCompleteWindowController : public QFrame {
    Q_OBJECT
public:
    static constexpr int TableRowHeight = 20;

    explicit OLAutoCompleteWindowController(QWidget* parent = nullptr, bool takesFocus = true);
    ~OLAutoCompleteWindowController() override;

    QListWidget* standardTable() const;
    QListWidget* swkActionTable() const;
    QListWidget* passwordWarningsTable() const;
    // The table the current type shows.
    QListWidget* presentedTableView() const;
    int autoCompleteType() const { return m_type; }
    // The rows of the password list shown now (group titles included).
    MVCompletionResults passwordWarnings() const { return m_passwordWarnings; }
    // The texts of the presented table.
    QStringList shownTexts() const;

    // The display step for the loader's rows: sizes the pop-up (at most 600 points wide),
    // places it below `field` and hands the rows to the list of `completeType`. For type 2
    // the fill templates follow the suggestions. For the password types `breachRow` tells
    // that the breach check is part of the answer. Nothing to show: the pop-up closes.
    void display(QWidget* field, int completeType, const MVCompletionResults& rows,
                 const MVCompletionResults& templates = {}, bool breachCheckOn = false, bool breachRow = false);
    void displayPasswordRows(QWidget* field, int completeType, const MVCompletionResults& rows, bool breachCheckOn,
                             bool breachRow) {
        display(field, completeType, rows, {}, breachCheckOn, breachRow);
    }

    // Moves the selection of the suggestion lists by one (when the row exists) and shows it.
    void selectNextRow();
    void selectPreviousRow();
    // The value of a row of the presented list (a template: its script); empty for none.
    QString valueOfRow(int row) const;

signals:
    // A row was selected (a preview) or clicked (final).
    void suggestionSelectionChanged(const QString& value, bool final);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateCompletions(const MVCompletionResults& list, bool breachCheckOn);
    void fillTable(QListWidget* table, const MVCompletionResults& rows);
    void placeBelow(QWidget* field, const QSize& size);
    bool selectRow(int row);

    std::unique_ptr<Ui::OLAutoCompleteWindowController> m_ui;
    int m_type = 1;
    bool m_takesFocus;
    MVCompletionResults m_standardCompletions;
    MVCompletionResults m_swkActions;
    MVCompletionResults m_passwordWarnings;
};
