/*
 * Fills one grid with either entry fields or plain labels and rebuilds it when the mode or the key
 * is set. In capture mode the validator filters typing, and the event filter turns a field's loss
 * of focus into a check of its row, which can colour the row, set the error text and enable the
 * submit button. That button leads to done(), which makes a key from the fields or shows an error.
 * Rebuilding leaves the page's texts and the button's state alone; viewWillAppear sets those, so
 * the mode has to be chosen before the page appears.
 */
#include "synckey/handover/OLRescueWordlistViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/MVSessionSyncKeyRescueWords.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "ui_OLRescueWordlistViewController.h"

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QValidator>

using Words = MVSessionSyncKeyRescueWords;

namespace {

// Lets a field hold only the beginning of a list word: anything else beeps and is not inserted.
class RescueWordValidator : public QValidator {
public:
    using QValidator::QValidator;
    // QLineEdit drops an edit judged Invalid and emits returnPressed only for Acceptable text, so
    // Return moves on from a whole list word but not from a mere beginning. Empty text is
    // Intermediate so that a field can be cleared. Refusing spaces also turns away several words
    // pasted at once.
    State validate(QString& input, int&) const override {
        if (input.isEmpty())
            return Intermediate;
        if (input.contains(QLatin1Char(' ')) || Words::completionsForPrefix(input).isEmpty()) {
            QApplication::beep();
            return Invalid;
        }
        return MVSessionSyncKeyHelper::rescueWordList().contains(input.toLower()) ? Acceptable : Intermediate;
    }
};

// Dynamic property in which setRowState keeps a row's state on each of its fields: 1 for a
// rejected row, 0 once the row has passed.
const char* const RowStateProperty = "rescueRowState";

} // namespace

// setupUi has to run before anything touches m_ui's widgets, and buildTable comes last because it
// needs the grid. As m_editable starts out true, the first table consists of entry fields.
OLRescueWordlistViewController::OLRescueWordlistViewController(QWidget* parent)
    : OLNavigationContentViewController(parent), m_ui(std::make_unique<Ui::OLRescueWordlistViewController>()) {
    m_ui->setupUi(this);
    setHelpURL(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLSyncKeyWordListHelpURLKey")));
    QFont font = m_ui->instructionLabel->font();
    font.setPointSize(15);
    font.setWeight(QFont::DemiBold);
    m_ui->instructionLabel->setFont(font);
    m_ui->errorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    m_ui->noPhotoLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    connect(m_ui->submitButton, &QPushButton::clicked, this, &OLRescueWordlistViewController::done);
    buildTable();
}

OLRescueWordlistViewController::~OLRescueWordlistViewController() = default;

QWidget* OLRescueWordlistViewController::submitButton() const {
    return m_ui->submitButton;
}
QLabel* OLRescueWordlistViewController::errorLabel() const {
    return m_ui->errorLabel;
}
QLabel* OLRescueWordlistViewController::instructionLabel() const {
    return m_ui->instructionLabel;
}

// A real change of mode rebuilds the table and so discards words already typed; setting the same
// mode again keeps them.
void OLRescueWordlistViewController::setEditable(bool editable) {
    if (m_editable == editable)
        return;
    m_editable = editable;
    buildTable();
}

// The rebuild happens in either mode, so in capture mode this call empties the fields although the
// key is not shown there.
void OLRescueWordlistViewController::setSyncKeyData(const QByteArray& key) {
    m_syncKeyData = key;
    buildTable();
}

QString OLRescueWordlistViewController::displayTitle() const {
    return m_editable ? tr("Enter Your Word List") : tr("Write Down Your Word List");
}

void OLRescueWordlistViewController::buildTable() {
    QGridLayout* grid = m_ui->wordGrid;
    // takeAt only detaches an item from the layout. The widget belongs to tableView and would stay
    // visible, so both are deleted here; a field takes its validator, completer and connections
    // with it.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_inputLines.clear();
    m_displayCells.clear();
    // An empty result leaves the labels blank. Any other result must have LineCount rows of
    // WordsPerLine words, since the cells index it without a further check.
    const QList<QStringList> words =
        m_editable ? QList<QStringList>() : MVSessionSyncKeyHelper::wordListFromData(m_syncKeyData);
    QWidget* previous = nullptr;
    for (int row = 0; row < Words::LineCount; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(row + 1), m_ui->tableView), row, 0);
        QList<QLineEdit*> fields;
        QList<QLabel*> cells;
        for (int column = 0; column < Words::WordsPerLine; ++column) {
            if (m_editable) {
                auto* field = new QLineEdit(m_ui->tableView);
                // Names count from 1, so row 0, column 0 becomes word_1_1. Grid column 0 holds the
                // line number, which is why each word goes to column + 1.
                field->setObjectName(QStringLiteral("word_%1_%2").arg(row + 1).arg(column + 1));
                field->setValidator(new RescueWordValidator(field));
                auto* completer = new QCompleter(MVSessionSyncKeyHelper::rescueWordList(), field);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setFilterMode(Qt::MatchStartsWith);
                field->setCompleter(completer);
                field->installEventFilter(this);
                connect(field, &QLineEdit::returnPressed, this, [this, field] {
                    // The zero timer moves the focus after the field has finished handling the
                    // Return key, not in the middle of it.
                    QTimer::singleShot(0, this, [this, field] {
                        if (QWidget* next = field->nextInFocusChain())
                            next->setFocus(Qt::TabFocusReason);
                    });
                });
                // Chains the fields in reading order across row ends, so that the last word of one
                // line leads to the first of the next.
                if (previous)
                    setTabOrder(previous, field);
                previous = field;
                grid->addWidget(field, row, column + 1);
                fields.append(field);
            } else {
                auto* cell = new QLabel(words.isEmpty() ? QString() : words.at(row).at(column), m_ui->tableView);
                cell->setTextInteractionFlags(Qt::NoTextInteraction);
                cell->setStyleSheet(QStringLiteral("border-bottom: 1px solid #2a7ae2; padding: 4px;"));
                grid->addWidget(cell, row, column + 1);
                cells.append(cell);
            }
        }
        // Both lists get an entry for each row in either mode. In display mode m_inputLines is
        // therefore not empty but a list of empty rows, so test m_editable before reaching for a
        // first field.
        m_inputLines.append(fields);
        m_displayCells.append(cells);
    }
    if (previous)
        setTabOrder(previous, m_ui->submitButton);
}

void OLRescueWordlistViewController::viewWillAppear() {
    OLNavigationContentViewController::viewWillAppear();
    // Capture mode puts the focus in the first word field itself once the page is shown.
    setCalculatesOwnKeyViewLoop(m_editable);
    // In display mode, focus given to the page goes on to the button. Capture mode clears the
    // proxy, so a mode change does not leave the old one behind.
    setFocusProxy(m_editable ? nullptr : m_ui->submitButton);
    if (m_editable) {
        // The button starts disabled on each appearance, even over filled fields;
        // fieldEditingFinished enables it after a row passes and no field is blank.
        m_ui->submitButton->setEnabled(false);
        m_ui->instructionLabel->setText(tr("Enter your Sync Key Word List in the order you wrote it down:"));
        m_ui->descriptiveText->hide();
        m_ui->doNotPhotoView->hide();
    } else {
        m_ui->submitButton->setEnabled(true);
        m_ui->instructionLabel->setText(tr("Write down this Sync Key Word List and store it in a safe place:"));
        m_ui->descriptiveText->show();
        m_ui->doNotPhotoView->show();
    }
}

void OLRescueWordlistViewController::viewDidAppear() {
    if (m_editable && !m_inputLines.isEmpty())
        m_inputLines.first().first()->setFocus(Qt::OtherFocusReason);
    else if (!m_editable)
        m_ui->submitButton->setFocus(Qt::OtherFocusReason);
}

// Blank fields are left out before counting, so a line with four of its five words fails on size
// and never reaches isValidWordGroup.
bool OLRescueWordlistViewController::isRowValid(int row) const {
    QStringList words;
    for (QLineEdit* field : m_inputLines.at(row))
        if (!field->text().trimmed().isEmpty())
            words.append(field->text().trimmed());
    return words.size() == Words::WordsPerLine && MVSessionSyncKeyHelper::isValidWordGroup(words, Words::Base);
}

// Tests for blanks, not for correct words; the list as a whole is judged in done(). The size
// comparison keeps a table without rows from counting as complete.
bool OLRescueWordlistViewController::isInputComplete() const {
    for (const QList<QLineEdit*>& line : m_inputLines)
        for (QLineEdit* field : line)
            if (field->text().trimmed().isEmpty())
                return false;
    return m_inputLines.size() == Words::LineCount;
}

// State 1 paints the row as wrong; any other value removes the style sheet and brings back the
// normal look.
void OLRescueWordlistViewController::setRowState(int row, int state) {
    for (QLineEdit* field : m_inputLines.at(row)) {
        field->setProperty(RowStateProperty, state);
        field->setStyleSheet(state == 1 ? QStringLiteral("QLineEdit { background: #fde8e8; border: 1px solid "
                                                         "rgba(208, 2, 27, 0.7); }")
                                        : QString());
    }
}

void OLRescueWordlistViewController::updateErrorLabel(const QString& text) {
    m_ui->errorLabel->setText(text);
    m_ui->errorLabel->setVisible(!text.isEmpty());
}

void OLRescueWordlistViewController::fieldEditingFinished(int row, int column) {
    const bool fifth = column == Words::WordsPerLine - 1;
    if (!isRowValid(row)) {
        if (fifth) {
            setRowState(row, 1);
            updateErrorLabel(tr("Invalid word group on line: %1").arg(row + 1));
        }
        return;
    }
    setRowState(row, 0);
    updateErrorLabel(QString());
    const bool complete = isInputComplete();
    m_ui->submitButton->setEnabled(complete);
    // Tab passes over a disabled button, so the focus may already be on its way elsewhere when the
    // button is enabled. The zero timer claims it after the current focus change has ended.
    if (complete && fifth && row == Words::LineCount - 1)
        QTimer::singleShot(0, m_ui->submitButton, [this] { m_ui->submitButton->setFocus(Qt::TabFocusReason); });
}

bool OLRescueWordlistViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Every time a field is left (not for its own completion list), as the check runs on each end
    // of editing, changed or not.
    if (field && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The event is only observed here and still reaches the field. indexOf gives -1 for rows
        // that do not hold the field, so just its own row is checked.
        for (int row = 0; row < m_inputLines.size(); ++row)
            if (const int column = int(m_inputLines.at(row).indexOf(field)); column >= 0)
                fieldEditingFinished(row, column);
    }
    if (field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Deleting in an empty field steps back one word, from the start of a line to the end of
        // the line above. In the very first field there is nowhere to go, but the key is still
        // consumed.
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && field->text().isEmpty()) {
            for (int row = 0; row < m_inputLines.size(); ++row) {
                const int column = int(m_inputLines.at(row).indexOf(field));
                if (column > 0)
                    m_inputLines.at(row).at(column - 1)->setFocus(Qt::BacktabFocusReason);
                else if (column == 0 && row > 0)
                    m_inputLines.at(row - 1).last()->setFocus(Qt::BacktabFocusReason);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OLRescueWordlistViewController::done() {
    if (!m_editable) {
        emit didBackupSyncKey();
        MVStatisticsMessenger::sharedMessenger().postAction(103, 3);
        return;
    }
    QList<QStringList> lines;
    for (const QList<QLineEdit*>& line : m_inputLines) {
        QStringList words;
        // Blank fields are kept as empty words, unlike in isRowValid, so each word stays at its
        // own row and column.
        for (QLineEdit* field : line)
            words.append(field->text().trimmed());
        lines.append(words);
    }
    const QByteArray key = MVSessionSyncKeyHelper::dataFromWordList(lines);
    if (key.isEmpty()) {
        // Every line may look right and the list still not be a key: one word is wrong.
        updateErrorLabel(tr("These words do not make a Sync Key. Check each word against your list."));
        return;
    }
    emit rescueWordListDidCaptureKey(key);
}
