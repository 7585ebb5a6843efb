#pragma once

#include "synckey/OLNavigationContentViewController.h"

#include <QByteArray>
#include <QList>

class QLabel;
class QLineEdit;
namespace Ui {
class OLRescueWordlistViewController;
}

// The word-list page of the sync-key wizards. Display mode shows the current key as 4 lines of 5
// words to write down; capture mode (editable, the default) takes the words back, one word per
// field with completion from the list, checks each line as a word group on leaving its fifth
// word, and hands the key to rescueWordListDidCaptureKey once the list is complete and right.
//
// The import landing page listens to rescueWordListDidCaptureKey, the backup landing page to
// didBackupSyncKey.
class OLRescueWordlistViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLRescueWordlistViewController(QWidget* parent = nullptr);
    ~OLRescueWordlistViewController() override;

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    QByteArray syncKeyData() const { return m_syncKeyData; }
    void setSyncKeyData(const QByteArray& key);

    QString displayTitle() const override;
    void viewWillAppear() override;
    void viewDidAppear() override;

    // The word fields of capture mode, line by line.
    QList<QList<QLineEdit*>> inputLines() const { return m_inputLines; }
    QWidget* submitButton() const;
    QLabel* errorLabel() const;
    QLabel* instructionLabel() const;

public slots:
    void done();

signals:
    void rescueWordListDidCaptureKey(const QByteArray& key);
    // Display mode's Done: the words were written down.
    void didBackupSyncKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTable();
    void fieldEditingFinished(int row, int column);
    bool isRowValid(int row) const;
    bool isInputComplete() const;
    void setRowState(int row, int state);
    void updateErrorLabel(const QString& text);

    std::unique_ptr<Ui::OLRescueWordlistViewController> m_ui;
    bool m_editable = true;
    QByteArray m_syncKeyData;
    QList<QList<QLineEdit*>> m_inputLines;
    QList<QList<QLabel*>> m_displayCells;
};
