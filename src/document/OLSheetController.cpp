/*
 * Builds a dialog on first demand, lets the subclass fill it, and shows the same one again later;
 * its finished signal is passed on as sheetEnded. The QPointer reads null once a parent has
 * deleted the dialog, and the next window() call then makes a new one.
 */
#include "document/OLSheetController.h"

#include <QVBoxLayout>

OLSheetController::OLSheetController(QString objectName, QObject* parent)
    : QObject(parent), m_name(std::move(objectName)) {}

OLSheetController::~OLSheetController() {
    delete m_sheet.data();
}

QDialog* OLSheetController::window() {
    if (!m_sheet) {
        m_sheet = new QDialog(nullptr, Qt::Sheet);
        m_sheet->setObjectName(m_name);
        buildContent(m_sheet);
        connect(m_sheet, &QDialog::finished, this, &OLSheetController::sheetEnded);
    }
    return m_sheet;
}

void OLSheetController::beginSheet(QWidget* parent) {
    QDialog* sheet = window();
    QWidget* top = parent ? parent->window() : nullptr;
    if (sheet->parentWidget() != top) {
        // setParent without flags would clear the window type and turn the dialog into an embedded
        // child.
        const Qt::WindowFlags flags = sheet->windowFlags();
        sheet->setParent(top, flags);
    }
    sheet->setWindowModality(top ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

void OLSheetController::endSheet(int returnCode) {
    if (m_sheet && m_sheet->isVisible())
        m_sheet->done(returnCode);
}

QWidget* OLSheetController::addContentWidget(QDialog* sheet) {
    auto* content = new QWidget(sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return content;
}
