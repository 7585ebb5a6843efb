/*
 * Checks where each button of the backup landing page leads. The page does not open other pages
 * itself but sends them out with a signal, so spies stand in for the wizard and the recorded
 * pointers show which page was meant and whether it was made anew. The key comes from a reader
 * function whose result the test changes midway.
 */
#include "support/TestMain.h"
#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"
#include "support/HandoverTestSupport.h"
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"
#include "synckey/handover/OLBackupSyncKeySaveFileViewController.h"
#include "synckey/handover/OLRescueWordlistViewController.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

class TestBackupLanding : public QObject {
    Q_OBJECT

private slots:
    void routes();
};

void TestBackupLanding::routes() {
    QByteArray key;
    OLBackupSyncKeyLandingViewController page;
    // Captured by reference, so the assignment to key further down changes what the page reads at
    // the next click.
    page.setSyncKeyReader([&] { return key; });
    QCOMPARE(page.displayTitle(), QStringLiteral("Backup Your Sync Key"));
    QSignalSpy pushed(&page, &OLBackupSyncKeyLandingViewController::pushPage);
    QSignalSpy backedUp(&page, &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    QSignalSpy notBackedUp(&page, &OLBackupSyncKeyLandingViewController::didNotBackupSyncKey);

    // Print and save pages are made once and kept.
    QTest::mouseClick(part<QAbstractButton>(page, "printButton"), Qt::LeftButton);
    QTest::mouseClick(part<QAbstractButton>(page, "printButton"), Qt::LeftButton);
    QCOMPARE(pushed.count(), 2);
    // The spy stores the page as a QVariant holding a QWidget pointer. Equal pointers mean one
    // page object for both clicks.
    QCOMPARE(pushed.at(0).at(0).value<QWidget*>(), pushed.at(1).at(0).value<QWidget*>());
    QVERIFY(qobject_cast<OLBackupSyncKeyPrintViewController*>(pushed.at(0).at(0).value<QWidget*>()));
    QTest::mouseClick(part<QAbstractButton>(page, "saveFileButton"), Qt::LeftButton);
    QCOMPARE(pushed.last().at(0).value<QWidget*>(), page.saveFileViewController());

    // No key: the word list does nothing; with a key a new display page each time.
    QTest::mouseClick(part<QAbstractButton>(page, "rescueWordsButton"), Qt::LeftButton);
    // Still two clicks on print and one on save; the click without a key added nothing.
    QCOMPARE(pushed.count(), 3);
    key = QByteArray(32, '\x5a');
    QTest::mouseClick(part<QAbstractButton>(page, "rescueWordsButton"), Qt::LeftButton);
    QTest::mouseClick(part<QAbstractButton>(page, "rescueWordsButton"), Qt::LeftButton);
    // 3 plus one for each click, so the two word list pages are entries 3 and 4.
    QCOMPARE(pushed.count(), 5);
    auto* words = qobject_cast<OLRescueWordlistViewController*>(pushed.at(3).at(0).value<QWidget*>());
    QVERIFY(words);
    QVERIFY(words != pushed.at(4).at(0).value<QWidget*>());
    QVERIFY(!words->isEditable());
    QCOMPARE(words->syncKeyData(), key);

    // The word list's Done ends the backup as backed up; Not Now as not backed up.
    words->done();
    QCOMPARE(backedUp.count(), 1);
    QTest::mouseClick(part<QAbstractButton>(page, "notNowButton"), Qt::LeftButton);
    QCOMPARE(notBackedUp.count(), 1);
    // Counted again, since Not Now must not also report the key as backed up.
    QCOMPARE(backedUp.count(), 1);
}

KEYLOFT_TEST_MAIN(TestBackupLanding)
#include "tst_backuplanding.moc"
