#pragma once

#include "platform/datamodel/MVAttachmentImport.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// One row of the compression sheet: the file's name, a busy bar while it is compressed, then a
// mark, with the reason when it failed.
class OLCompressionProgressCellView : public QWidget {
    Q_OBJECT
public:
    explicit OLCompressionProgressCellView(QWidget* parent = nullptr);

    MVAttachmentImportPtr attachmentImport() const { return m_import; }
    // Shows the import's present state.
    void setAttachmentImport(const MVAttachmentImportPtr& import);

    QString nameText() const;
    QString errorText() const;
    bool isSpinning() const;
    bool showsCheckmark() const;

private:
    MVAttachmentImportPtr m_import;
    QLabel* m_name;
    QProgressBar* m_spinner;
    QLabel* m_checkmark;
    QLabel* m_errorMsg;
};
