/*
 * Shows one remote as a row of labels and passes a delete click to a delegate. The remote and the
 * local CSN are only stored when set, so viewWillAppear() must be called after them to bring them
 * into the labels. The delete button carries the row's index, from which the delegate finds the
 * remote.
 */
#include "sync/SyncInfoRowViewController.h"

#include "controls/KeyloftColors.h"
#include "sync/OLSyncInfoViewController.h"
#include "ui_SyncInfoRowViewController.h"

#include <QLocale>

namespace {
const QColor GreenUpToDateColor(0x2e, 0x9e, 0x44);
} // namespace

SyncInfoRowViewController::SyncInfoRowViewController(QWidget* parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::SyncInfoRowViewController>()) {
    m_ui->setupUi(this);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] {
        // The delegate is a plain pointer that the row does not own; it must stay valid while the
        // row can be clicked. Without one a click does nothing.
        if (m_delegate)
            m_delegate->deleteButtonClicked(m_ui->deleteButton);
    });
}

SyncInfoRowViewController::~SyncInfoRowViewController() = default;

QString SyncInfoRowViewController::statusText(qint64 unseen) {
    // A negative difference counts as up to date, just like zero.
    if (unseen < 1)
        return tr("Up to date");
    //: Number of local unseen changes
    return tr("%1 local unseen change%2").arg(unseen).arg(unseen == 1 ? QString() : QStringLiteral("s"));
}

void SyncInfoRowViewController::setRowIndex(int index) {
    // The index is held in the field and on the button, so change it only through this method.
    m_rowIndex = index;
    m_ui->deleteButton->setProperty("tag", index);
}

void SyncInfoRowViewController::viewWillAppear() {
    if (!m_remote)
        return;
    const MVSessionRemote& r = *m_remote;
    m_ui->nameLabel->setText(QStringLiteral("%1 (%2)").arg(r.name, r.identifier));
    // A local CSN of 12 against the remote's 9 gives 3 unseen changes in the alert colour; 12
    // against 12 gives 0 in green.
    const qint64 unseen = m_localCSN - r.localCSN;
    QPalette palette = m_ui->statusLabel->palette();
    palette.setColor(QPalette::WindowText, unseen < 1 ? GreenUpToDateColor : KeyloftColors::redAlertColor());
    m_ui->statusLabel->setPalette(palette);
    m_ui->statusLabel->setText(statusText(unseen));
    const QLocale locale;
    m_ui->localCSNLabel->setText(locale.toString(r.localCSN));
    m_ui->remoteCSNLabel->setText(locale.toString(r.remoteCSN));
    m_ui->lastSyncLabel->setText(r.localizedUpdatedAtString);
    setRowIndex(m_rowIndex);
}

QLabel* SyncInfoRowViewController::nameLabel() const {
    return m_ui->nameLabel;
}
QLabel* SyncInfoRowViewController::statusLabel() const {
    return m_ui->statusLabel;
}
QLabel* SyncInfoRowViewController::localCSNLabel() const {
    return m_ui->localCSNLabel;
}
QLabel* SyncInfoRowViewController::remoteCSNLabel() const {
    return m_ui->remoteCSNLabel;
}
QLabel* SyncInfoRowViewController::lastSyncLabel() const {
    return m_ui->lastSyncLabel;
}
QPushButton* SyncInfoRowViewController::deleteButton() const {
    return m_ui->deleteButton;
}
