/*
 * Shows an entry's name, key and two times in line edits. A different entry, a name change of the
 * current one, or the panel being shown refills all four fields through updateInterface.
 */
#include "editor/MVEntryInfoPanelController.h"

#include "ui_MVEntryInfoPanelController.h"

#include <QLocale>

MVEntryInfoPanelController::MVEntryInfoPanelController(QWidget* parent)
    : QWidget(parent, Qt::Tool), m_ui(std::make_unique<Ui::MVEntryInfoPanelController>()) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("entryInfoPanel"));
    updateInterface();
}

MVEntryInfoPanelController::~MVEntryInfoPanelController() = default;

QLineEdit* MVEntryInfoPanelController::nameField() const {
    return m_ui->nameField;
}
QLineEdit* MVEntryInfoPanelController::GUIDField() const {
    return m_ui->GUIDField;
}
QLineEdit* MVEntryInfoPanelController::updatedField() const {
    return m_ui->updatedField;
}
QLineEdit* MVEntryInfoPanelController::createdField() const {
    return m_ui->createdField;
}

void MVEntryInfoPanelController::setEntry(const DMEntryPtr& entry) {
    if (entry == m_entry)
        return;
    // The former entry's signal is dropped first; otherwise its renames would go on refilling the
    // panel, and returning to it would connect it twice. Before any entry was set, this does
    // nothing.
    disconnect(m_nameConnection);
    m_entry = entry;
    if (m_entry)
        m_nameConnection = connect(m_entry.get(), &DMEntry::nameChanged, this, [this] { updateInterface(); });
    updateInterface();
}

QString MVEntryInfoPanelController::displayTime(const QString& stamp) {
    const QDateTime time = DataModel::dateFromTimestamp(stamp);
    if (!time.isValid())
        return {};
    // At UTC+2 a stored 23:30:00 reads as 01:30 of the next day.
    return QLocale().toString(time.toLocalTime(), QLocale::LongFormat);
}

void MVEntryInfoPanelController::updateInterface() {
    m_ui->nameField->setText(m_entry ? m_entry->name() : QString());
    m_ui->GUIDField->setText(m_entry ? m_entry->key() : QString());
    m_ui->updatedField->setText(m_entry ? displayTime(m_entry->updated_at()) : QString());
    m_ui->createdField->setText(m_entry ? displayTime(m_entry->created_at()) : QString());
    // setText leaves the cursor at the end, so a long value would show its tail; position 0 brings
    // its beginning into view.
    for (QLineEdit* field : {m_ui->nameField, m_ui->GUIDField, m_ui->updatedField, m_ui->createdField})
        field->setCursorPosition(0);
}

void MVEntryInfoPanelController::showEvent(QShowEvent* event) {
    // A save since the entry was set moves its time of last update.
    updateInterface();
    QWidget::showEvent(event);
}
