/*
 * Compacts the database behind a sheet and words the outcome. The sheet begins in its progress
 * state; startCompacting does the work in one blocking call and hands the delegate a result map.
 * showResult turns such a map into text and reveals the OK button, and ok has the delegate end the
 * sheet before the progress state is put back for another run.
 */
#include "document/OLCompactDatabaseWindowController.h"

#include "platform/datamodel/DMSchema.h"
#include "platform/sealbase/SealbaseManager.h"
#include "util/WindowPlacement.h"

#include "ui_OLCompactDatabaseWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

OLCompactDatabaseWindowController::OLCompactDatabaseWindowController(QObject* parent)
    : OLSheetController(QStringLiteral("OLCompactDatabaseWindowController"), parent) {
    window();
}

void OLCompactDatabaseWindowController::buildContent(QDialog* sheet) {
    Ui::OLCompactDatabaseWindowController ui;
    ui.setupUi(addContentWidget(sheet));
    sheet->setWindowTitle(tr("Compact Database"));
    // These pointers are null until this method has run, and resetInterface and showResult use
    // them unchecked.
    m_infoTextField = ui.infoTextField;
    m_moreInfoTextField = ui.moreInfoTextField;
    m_okButton = ui.okButton;
    connect(m_okButton, &QPushButton::clicked, this, &OLCompactDatabaseWindowController::ok);
    resetInterface();
}

void OLCompactDatabaseWindowController::resetInterface() {
    // Hidden until showResult, so the button cannot end the sheet before there is an outcome.
    m_okButton->hide();
    m_moreInfoTextField->setText(tr("Please do not quit Keyloft"));
    m_infoTextField->setText(tr("Compact in progress"));
}

void OLCompactDatabaseWindowController::startCompacting() {
    SealbaseManager* manager = m_manager ? m_manager : SealbaseManager::sharedManager();
    QVariantMap result;
    // Must be read before the VACUUM, as the saving is measured against it.
    const qint64 before = manager->databaseSize();
    Error error;
    // VACUUM may renumber the rows of tables without an integer key, and the search index
    // finds rows by number: it is rebuilt from the tables afterwards.
    bool compacted = manager->execute(QStringLiteral("VACUUM;"), &error);
    for (const QString& statement : DMSchema::searchIndexRebuildStatements()) {
        // Also covers a failed VACUUM: no rebuild statement runs then, and the error of the step
        // that failed is kept.
        if (!compacted)
            break;
        compacted = manager->execute(statement, &error);
    }
    if (!compacted) {
        result.insert(QStringLiteral("error"),
                      error.failureReason().isEmpty() ? error.localizedDescription() : error.failureReason());
    } else {
        result.insert(QStringLiteral("beforeSize"), before);
        result.insert(QStringLiteral("afterSize"), manager->databaseSize());
    }
    if (m_delegate)
        m_delegate->didCompleteCompactingWithResult(this, result);
}

QString OLCompactDatabaseWindowController::reductionText(qint64 beforeSize, qint64 afterSize) {
    // Single precision, as the figure is shown with two decimals; no bytes before means
    // nothing was there to reduce.
    const float reduction = beforeSize > 0 ? float(beforeSize - afterSize) / float(beforeSize) * 100.0f : 0.0f;
    // For 1000 bytes before and 750 after, 250 / 1000 * 100 is shown as "25.00%"; a file that grew
    // gives a negative figure.
    return tr("Database size has been reduced by %1%.").arg(double(reduction), 0, 'f', 2);
}

void OLCompactDatabaseWindowController::showResult(const QVariantMap& result) {
    // The key's presence decides, so an error without any text still counts as a failure.
    if (result.contains(QStringLiteral("error"))) {
        m_infoTextField->setText(tr("An error occurred"));
        m_moreInfoTextField->setText(tr("Details: %1").arg(result.value(QStringLiteral("error")).toString()));
    } else {
        m_infoTextField->setText(tr("Compact completed"));
        m_moreInfoTextField->setText(reductionText(result.value(QStringLiteral("beforeSize")).toLongLong(),
                                                   result.value(QStringLiteral("afterSize")).toLongLong()));
    }
    m_okButton->show();
    // The result's texts are longer than the progress text: the sheet grows to show them.
    WindowPlacement::sizeToContent(window());
}

void OLCompactDatabaseWindowController::ok() {
    if (m_delegate)
        m_delegate->endSheetController(this);
    resetInterface();
}
