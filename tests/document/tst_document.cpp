/*
 * Checks how document packages, folders with a Properties list and possibly an orlith.db, are
 * written, read back and refused, and how documents behave once opened from them. The package
 * tests call OLDocumentPackage directly and compare the files on disk. The later ones open a
 * package through OLDocumentController, or build an OLDocument by itself, and look at its windows,
 * their placement and the stacking of sheets. The tests that touch the disk share one temporary
 * folder, so they use different package names to keep apart.
 */
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "mainwindow/EditWindowController.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "document/OLDocumentPackage.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "document/OLSheetController.h"
#include "sync/OLSyncInfoWindowController.h"
#include "preferences/PreferenceController.h"
#include "platform/foundation/PropertyList.h"

#include <QtTest>

namespace {
using TestFiles::readAll;
using TestFiles::writeFile;
} // namespace

class TestDocument : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, not for one test function, and is deleted with it. A new
    // test needs a file name that is not taken yet.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs the function of the same name without _data once for each row. An empty
    // description means that the wording is left open and some non-empty text is enough, while the
    // reason is compared exactly, even when empty.
    void badPackagesFailWithoutTouchingThem_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain file") << "file"
                                    << "Unable to read file"
                                    << "Archive file is not a package, unable to open.";
        QTest::newRow("no Properties") << "empty"
                                       << "Unable to read file"
                                       << "";
        QTest::newRow("malformed Properties") << "malformed"
                                              << ""
                                              << "";
    }

    void badPackagesFailWithoutTouchingThem() {
        QFETCH(QString, kind);
        QFETCH(QString, description);
        QFETCH(QString, reason);
        const QString package = path(kind + QStringLiteral(".orlith"));
        // The path whose bytes must be the same afterwards: the plain file itself, or the
        // Properties file in the malformed case. For the empty kind it stays the folder.
        QString inspected = package;
        if (kind == QLatin1String("file")) {
            writeFile(package, "not a package");
        } else {
            QVERIFY(QDir().mkpath(package));
            if (kind == QLatin1String("malformed")) {
                inspected = package + QStringLiteral("/Properties");
                // The list breaks off inside a key element, so the file exists and can be read but
                // does not parse.
                writeFile(inspected, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Doc");
            }
        }
        const QByteArray before = readAll(inspected);

        // A marker value: a read that fails must leave the caller's name alone, which is checked
        // after the call.
        QString name = QStringLiteral("unchanged");
        Error error;
        QVERIFY(!OLDocumentPackage::read(package, &name, &error));
        QCOMPARE(error.domain(), OLDocumentPackage::errorDomain());
        // Failed reads carry code 1, failed writes code 2, both under the package's error domain.
        QCOMPARE(error.code(), 1);
        if (!description.isEmpty())
            QCOMPARE(error.localizedDescription(), description);
        else
            QVERIFY(!error.localizedDescription().isEmpty());
        QCOMPARE(error.failureReason(), reason);
        QCOMPARE(name, QStringLiteral("unchanged"));
        QCOMPARE(readAll(inspected), before);
        QCOMPARE(QFileInfo(package).isDir(), kind != QLatin1String("file"));
    }

    void newPackageHoldsOnlyPropertiesAndReadsBack() {
        const QString package = path(QStringLiteral("new.orlith"));
        Error error;
        // The empty third argument says that there is no database yet, so no orlith.db may appear
        // in the folder.
        QVERIFY2(OLDocumentPackage::write(package, QStringLiteral("My Database"), QString(), &error),
                 qPrintable(error.toString()));
        QCOMPARE(QDir(package).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Properties"});
        // The whole map is compared, so an additional key in Properties would fail the test just
        // as a wrong name would.
        const QVariantMap properties = PropertyList::readFile(package + QStringLiteral("/Properties")).toMap();
        QCOMPARE(properties, (QVariantMap{{"DocumentName", "My Database"}}));
        QString name;
        QVERIFY(OLDocumentPackage::read(package, &name, &error));
        QCOMPARE(name, QStringLiteral("My Database"));
    }

    void propertiesWithoutNameOpenWithEmptyName() {
        const QString package = path(QStringLiteral("nameless.orlith"));
        QVERIFY(QDir().mkpath(package));
        // Properties is written by hand with an unrelated key. A missing DocumentName is no error:
        // the read succeeds and overwrites the "x" below with an empty string.
        QVERIFY(PropertyList::writeFile(package + QStringLiteral("/Properties"), QVariantMap{{"Other", 1}}));
        QString name = QStringLiteral("x");
        QVERIFY(OLDocumentPackage::read(package, &name));
        QCOMPARE(name, QString());
    }

    void writingOverAPlainFileFails() {
        const QString package = path(QStringLiteral("occupied.orlith"));
        // A file stands where the package folder should go. The write must report an error and
        // leave the content as it was instead of replacing the file.
        writeFile(package, "keep me");
        Error error;
        QVERIFY(!OLDocumentPackage::write(package, QStringLiteral("n"), QString(), &error));
        QCOMPARE(error.code(), 2);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Unable to save document"));
        QCOMPARE(readAll(package), QByteArray("keep me"));
    }

    void databaseOutsideThePackageIsCopiedIn() {
        const QString database = path(QStringLiteral("elsewhere.db"));
        writeFile(database, "sealed bytes");
        const QString package = path(QStringLiteral("copied.orlith"));
        // The database path lies outside the package, so its bytes must end up under the fixed
        // name orlith.db, whatever the source was called.
        QVERIFY(OLDocumentPackage::write(package, QStringLiteral("n"), database));
        QCOMPARE(readAll(package + QStringLiteral("/orlith.db")), QByteArray("sealed bytes"));
        // Saving again in place keeps the packaged file as it is.
        QVERIFY(OLDocumentPackage::write(package, QStringLiteral("n"), package + QStringLiteral("/orlith.db")));
        // Source and target were the same file in that second write, so a copy that first removed
        // its target would have left nothing to read here.
        QCOMPARE(readAll(package + QStringLiteral("/orlith.db")), QByteArray("sealed bytes"));
    }

    void packageWithoutDatabaseOpensOnTheSetupScreen() {
        OLDocumentController controller;
        const QString package = path(QStringLiteral("setup.orlith"));
        QVERIFY(OLDocumentPackage::write(package, QStringLiteral("Setup"), QString()));
        Error error;
        OLDocument* document = controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true, &error);
        QVERIFY2(document, qPrintable(error.toString()));
        QCOMPARE(document->name(), QStringLiteral("Setup"));
        // The path is already set although the package was written without a database. The set-up
        // screen checked below is what such a document opens on.
        QCOMPARE(document->databaseFilePath(), package + QStringLiteral("/orlith.db"));
        QCOMPARE(document->sealbaseManager()->databasePath(), document->databaseFilePath());
        QCOMPARE(document->sealbaseManager()->kdfIterations(), 256000);
        QVERIFY(document->editWindowController());
        QCOMPARE(document->editWindowController()->currentScreen(), EditWindowController::Screen::Setup);
        QCOMPARE(document->editWindowController()->window()->windowTitle(), QStringLiteral("Keyloft"));
        // Opening the same package again must hand back the document that is already open, not a
        // second one, so the count stays at one.
        QCOMPARE(controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), false), document);
        QCOMPARE(controller.documents().size(), 1);
    }

    void lockClosesAuxiliaryWindowsAndKeepsPreferences() {
        OLDocument document;
        auto* generator = document.passwordGeneratorController();
        // The second call must return the same object: the generator is made once and then reused.
        QCOMPARE(document.passwordGeneratorController(), generator);
        PreferenceController* preferences = document.preferenceController();
        document.syncInfoWC()->showWindow();
        // The cast to the base class is needed because the list holds WindowController pointers.
        QVERIFY(document.windowControllers().contains(static_cast<WindowController*>(generator)));
        document.launchHotKeyPanelController();
        QVERIFY(document.hotKeyPanelController()->showWindowCalled());
        QCOMPARE(document.hotKeyPanelController()->windowLevel(), 101);

        document.closeOpenWindows();
        // Comparing the whole list proves two things at once: the generator and the sync
        // information window are gone, and the preferences window is the one left.
        QCOMPARE(document.windowControllers(), QList<WindowController*>{preferences});
        QCOMPARE(document.preferenceController(), preferences);
        // The panel can still be asked for after closing, but it must no longer count as shown.
        QVERIFY(!document.hotKeyPanelController()->showWindowCalled());
    }

    void auxiliaryWindowsAreCentredOnTheMainWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("constrain");
        QTest::addColumn<QRect>("expected");
        // x = 100 + (801 - 301) / 2 = 350 and y = 100 + (600 - 200) / 2 = 300.
        QTest::newRow("centred") << QRect(100, 100, 801, 600) << QSize(301, 200) << false << QRect(350, 300, 301, 200);
        // With the limit on, the height drops from 500 to 350, which is 50 less than the main
        // window's 400. Centring uses the reduced height: y = 100 + (400 - 350) / 2 = 125.
        QTest::newRow("height limited") << QRect(100, 100, 800, 400) << QSize(300, 500) << true
                                        << QRect(350, 125, 300, 350);
        // Centring gives y = 100 + (400 - 700) / 2 = -50, above the screen, so the top moves to 0
        // and the height stays 700.
        QTest::newRow("taller without limit, top put back")
            << QRect(100, 100, 800, 400) << QSize(300, 700) << false << QRect(350, 0, 300, 700);
        // Centring gives y = 700 + (300 - 200) / 2 = 750 and a bottom edge of 950. The screen ends
        // at 800, so y becomes 800 - 200 = 600.
        QTest::newRow("bottom put back first")
            << QRect(900, 700, 400, 300) << QSize(200, 200) << false << QRect(1000, 600, 200, 200);
        // Centring gives x = -300 + (200 - 300) / 2 = -350, left of the screen, so x becomes 0
        // while y stays at 200.
        QTest::newRow("left put back") << QRect(-300, 100, 200, 400) << QSize(300, 200) << false
                                       << QRect(0, 200, 300, 200);
    }

    void auxiliaryWindowsAreCentredOnTheMainWindow() {
        QFETCH(QRect, main);
        QFETCH(QSize, window);
        QFETCH(bool, constrain);
        QFETCH(QRect, expected);
        // The screen rectangle is passed in, so the result does not depend on the display the test
        // runs on.
        QCOMPARE(OLDocument::centredFrame(main, window, constrain, QRect(0, 0, 1280, 800)), expected);
    }

    void aSheetOpensOnTheSheetAlreadyUp() {
        OLDocumentController controller;
        const QString package = path(QStringLiteral("sheets.orlith"));
        QVERIFY(OLDocumentPackage::write(package, QStringLiteral("Sheets"), QString()));
        OLDocument* document = controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
        QVERIFY(document);
        // A sheet with no content of its own, enough to test parents and visibility. It is local
        // to this function and inherits the base constructors.
        struct Plain : OLSheetController {
            using OLSheetController::OLSheetController;
            void buildContent(QDialog*) override {}
        };
        Plain first(QStringLiteral("First"));
        Plain second(QStringLiteral("Second"));
        document->showSheetController(&first);
        QCOMPARE(first.window()->parentWidget(), document->editWindowController()->window());
        document->showSheetController(&second);
        // The second sheet must hang on the first one's window, not on the main window, or it
        // would not stack above it.
        QCOMPARE(second.window()->parentWidget(), static_cast<QWidget*>(first.window()));
        // The sheets are ended from the top down. Ending the second must leave the first one up.
        document->endSheetController(&second);
        QTRY_VERIFY(!second.window()->isVisible());
        QVERIFY(first.isSheetVisible());
        document->endSheetController(&first);
        QTRY_VERIFY(!first.isSheetVisible());
    }
};

KEYLOFT_TEST_MAIN(TestDocument)
#include "tst_document.moc"
