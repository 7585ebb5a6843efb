#include "OLBackupSyncKeyLandingViewController.h"

#include "OLBackupSyncKeyPrintViewController.h"
#include "OLBackupSyncKeySaveFileViewController.h"
#include "OLRescueWordlistViewController.h"
#include "ui_OLBackupSyncKeyLandingViewController.h"

OLBackupSyncKeyLandingViewController::OLBackupSyncKeyLandingViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OLBackupSyncKeyLandingViewController>()) {
    m_ui->setupUi(this);
    connect(m_ui->printButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::printRescueCode);
    connect(m_ui->saveFileButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::saveAsFile);
    connect(m_ui->rescueWordsButton, &QPushButton::clicked, this,
            &OLBackupSyncKeyLandingViewController::showRescueWords);
    connect(m_ui->notNowButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::notNow);
}

OLBackupSyncKeyLandingViewController::~OLBackupSyncKeyLandingViewController() = default;

OLBackupSyncKeyPrintViewController* OLBackupSyncKeyLandingViewController::printViewController() {
    if (!m_print) {
        m_print = new OLBackupSyncKeyPrintViewController(this);
        m_print->hide();
        connect(m_print, &OLBackupSyncKeyPrintViewController::didBackupSyncKey, this,
                &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    }
    return m_print;
}

OLBackupSyncKeySaveFileViewController* OLBackupSyncKeyLandingViewController::saveFileViewController() {
    if (!m_save) {
        m_save = new OLBackupSyncKeySaveFileViewController(this);
        m_save->hide();
        connect(m_save, &OLBackupSyncKeySaveFileViewController::didBackupSyncKey, this,
                &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    }
    return m_save;
}

void OLBackupSyncKeyLandingViewController::printRescueCode() { emit pushPage(printViewController()); }

void OLBackupSyncKeyLandingViewController::saveAsFile() { emit pushPage(saveFileViewController()); }

void OLBackupSyncKeyLandingViewController::showRescueWords() {
    const QByteArray key = m_syncKeyReader ? m_syncKeyReader() : QByteArray();
    if (key.isEmpty())
        return;
    auto* page = new OLRescueWordlistViewController(this);
    page->hide();
    page->setEditable(false);
    page->setSyncKeyData(key);
    connect(page, &OLRescueWordlistViewController::didBackupSyncKey, this,
            &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    emit pushPage(page);
}

void OLBackupSyncKeyLandingViewController::notNow() { emit didNotBackupSyncKey(); }
