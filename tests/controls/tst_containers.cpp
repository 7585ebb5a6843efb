/*
 * Checks the popover, the thumbnail loader, the image picker and the resizing tab view, largely in
 * shown windows. Loading and closing finish in the event loop, so those results are awaited with
 * the QTRY macros; the window animation is instead pushed to its end by setting its time. The
 * image folders are shared by the whole process: the tests that point them at a temporary folder
 * set them back to the icon resources at their end. The picker tests build on the loader, as its
 * descriptions show up in the picker's slots.
 */
#include "ControlsTests.h"
#include "controls/ImagePickerMenuItemView.h"
#include "controls/OLPopoverViewController.h"
#include "controls/OLResizingTabViewController.h"
#include "controls/OLThumbnailImage.h"

#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// The pane is returned without a parent; the tab view it is added to takes it over.
QWidget* paneOfHeight(int height) {
    // The height comes from the content, as in a real pane; a pane not shown gives it up.
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    // The style's default margins would add to the height, and a pane asked to be 300 high would
    // need more than that.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(pane);
    content->setMinimumSize(200, height);
    layout->addWidget(content);
    return pane;
}

// Turns the window fitting off through the virtual question the base class offers. With the
// inherited constructors, the tab test can create either class in the same way.
class FixedTabView : public OLResizingTabViewController {
public:
    using OLResizingTabViewController::OLResizingTabViewController;
    bool allowsWindowResize() const override { return false; }
};

} // namespace

class TestContainers : public QObject {
    Q_OBJECT
private slots:
    void popoverSizesToItsText() {
        // Without text or label: the fixed size.
        OLPopoverViewController bare;
        QCOMPARE(bare.preferredContentSize(), QSize(250, 300));

        // The factory returns a plain pointer and is given no parent, so the test owns the
        // popover.
        std::unique_ptr<OLPopoverViewController> popover(
            OLPopoverViewController::initFromStoryboardWithText(QStringLiteral("Synced")));
        const QMargins margins = popover->labelMargins();
        QVERIFY(margins.left() > 0 && margins.top() > 0);
        const QSize small = popover->preferredContentSize();
        // The 250 limits the text, not the popover: the margins come on top. A short text stays
        // below the limit, yet takes some room beyond the bare margins.
        QVERIFY(small.width() < 250 + margins.left() + margins.right());
        QVERIFY(small.width() > margins.left() + margins.right());
        // A long text wraps within 250 and grows in height only.
        popover->setPassedText(QStringLiteral("Keyloft Cloud could not be reached. Your changes are kept on this "
                                              "computer and are synced when the connection is back."));
        const QSize large = popover->preferredContentSize();
        QVERIFY(large.width() <= 250 + margins.left() + margins.right());
        // The small height without its margins is that of one line, so the long text must need
        // more than two lines.
        QVERIFY(large.height() > 2 * (small.height() - margins.top() - margins.bottom()));
        // With no text passed, the label's own text is measured.
        popover->setPassedText(QString());
        // The same word as before, now from the label, must give the same size; this shows that
        // both sources are measured alike.
        popover->label()->setText(QStringLiteral("Synced"));
        QCOMPARE(popover->preferredContentSize(), small);

        // Shown at a control: the label shows the passed text, and the popover closes when told.
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        popover->setPassedText(QStringLiteral("Synced"));
        // The spy is in place before the popover appears, so that a second or an early closing
        // would be counted too.
        QSignalSpy closed(popover.get(), &OLPopoverViewController::closed);
        popover->showRelativeTo(&window);
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->label()->text(), QStringLiteral("Synced"));
        // The popover opens at the size computed earlier for this text, with no adjustment for the
        // control it is shown at.
        QCOMPARE(popover->size(), small);
        popover->closeAfter(20);
        QTRY_VERIFY(!popover->isVisible());
        QCOMPARE(closed.count(), 1);
    }

    void thumbnailsOfNamedImages() {
        QTemporaryDir dir;
        QImage wide(80, 40, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(dir.filePath(QStringLiteral("wide.png"))));
        OLThumbnailImage::setImageFolders({dir.path()});
        // The stored file is wide.png, yet wide.jpg finds it: the lookup goes by the name without
        // its extension. The longer side is brought to 20, so 80 x 40 shrinks by four to 20 x 10.
        const QImage thumbnail = OLThumbnailImage::thumbnailImageWithContentsOfURL(QStringLiteral("wide.jpg"), 20);
        QCOMPARE(thumbnail.size(), QSize(20, 10)); // the proportions are kept
        QCOMPARE(thumbnail.text(QStringLiteral("Description")), QStringLiteral("wide"));
        QCOMPARE(QColor(thumbnail.pixel(10, 5)), QColor(Qt::red));
        QVERIFY(OLThumbnailImage::thumbnailImageWithContentsOfURL(QStringLiteral("missing.png"), 20).isNull());
        // A name with a path in it finds nothing. Had the path merely been cut off, the image in
        // the folder would have been returned.
        QVERIFY(OLThumbnailImage::thumbnailImageWithContentsOfURL(QStringLiteral("../wide.png"), 20).isNull());
        // The folders outlive this test, so they are set back for the tests that follow.
        OLThumbnailImage::setImageFolders({QStringLiteral(":/icons")});
    }

    // Twelve names are given for ten slots, so the last two must neither be loaded nor reported.
    void imagePickerShowsTenThumbnails() {
        QTemporaryDir dir;
        QStringList names;
        for (int i = 0; i < 12; ++i) {
            QImage image(32, 32, QImage::Format_ARGB32);
            // Steps of 30 give hues from 0 to 330, within the range of 0 to 359 that QColor
            // accepts.
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            const QString name = QStringLiteral("icon%1.png").arg(i);
            QVERIFY(image.save(dir.filePath(name)));
            names << name;
        }
        OLThumbnailImage::setImageFolders({dir.path()});
        ImagePickerMenuItemView picker;
        // Connected before the names are set, so that no early signal is missed and the count can
        // be exact.
        QSignalSpy shown(&picker, &ImagePickerMenuItemView::thumbnailShown);
        picker.setImageUrls(names);
        // Setting the names only marks the thumbnails as outdated; the flag is cleared by the time
        // ten have been shown.
        QVERIFY(picker.thumbnailsNeedUpdate());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTRY_COMPARE(shown.count(), 10);
        QVERIFY(!picker.thumbnailsNeedUpdate());
        // Gives the event loop time to deliver a signal for an eleventh image, should one have
        // been started.
        QTest::qWait(50);
        QCOMPARE(shown.count(), 10);
        for (int slot = 0; slot < 10; ++slot) {
            QVERIFY(!picker.imageViews().at(slot)->pixmap().isNull());
            // Tests for the spinner's own hidden state, which does not depend on whether its
            // parent is visible.
            QVERIFY(picker.spinners().at(slot)->isHidden());
        }
        // The last slot describes the tenth name, so the slots keep the order of the list.
        QCOMPARE(picker.imageViews().at(9)->accessibleDescription(), QStringLiteral("icon9"));
        OLThumbnailImage::setImageFolders({QStringLiteral(":/icons")});
    }

    // A start of -1 means no selection, from where either arrow goes to slot 0. At the ends the
    // selection stays instead of wrapping. With twelve names the last reachable slot is 9, for the
    // right arrow as for End.
    void imagePickerKeys_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("left from none") << 5 << -1 << int(Qt::Key_Left) << 0;
        QTest::newRow("left at first") << 5 << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("right from none") << 5 << -1 << int(Qt::Key_Right) << 0;
        QTest::newRow("right on last") << 5 << 4 << int(Qt::Key_Right) << 4;
        QTest::newRow("right on tenth of twelve") << 12 << 9 << int(Qt::Key_Right) << 9;
        QTest::newRow("home") << 5 << 3 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 5 << 1 << int(Qt::Key_End) << 4;
        QTest::newRow("end of twelve") << 12 << 1 << int(Qt::Key_End) << 9;
        QTest::newRow("other keys ignored") << 5 << 2 << int(Qt::Key_A) << 2;
    }
    void imagePickerKeys() {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        ImagePickerMenuItemView picker;
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("n%1.png").arg(i);
        picker.setImageUrls(names);
        // The start is set before the spy exists, so the count below covers the key press alone.
        picker.setSelectedIndex(start);
        QSignalSpy changed(&picker, &ImagePickerMenuItemView::selectedIndexChanged);
        QTest::keyClick(&picker, Qt::Key(key));
        QCOMPARE(picker.selectedIndex(), expected);
        QCOMPARE(picker.selectedImageUrl(), names.at(expected));
        // A navigation key reports even when the index stays as it was: Left on slot 0 still gives
        // one signal. A key the picker ignores gives none.
        QCOMPARE(changed.count(), key == Qt::Key_A ? 0 : 1);
    }

    void imagePickerPicksFromItsMenu() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu menu(&window);
        auto* picker = new ImagePickerMenuItemView;
        picker->setImageUrls({QStringLiteral("a.png"), QStringLiteral("b.png")});
        auto* item = new QWidgetAction(&menu);
        // The action takes ownership of the picker, which is why it is created without a parent.
        item->setDefaultWidget(picker);
        picker->setMenuItem(item);
        menu.addAction(item);
        QSignalSpy triggered(item, &QAction::triggered);
        QString picked;
        // The name is read while the signal is being delivered, as an application would do it, so
        // the selection must still be in place when the item triggers.
        connect(item, &QAction::triggered, [&] { picked = picker->selectedImageUrl(); });

        // Space with nothing selected keeps the menu open; Return with a slot picks it and closes it.
        menu.popup(window.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(picker->isVisible());
        QTest::keyClick(picker, Qt::Key_Space);
        QVERIFY(menu.isVisible());
        QCOMPARE(triggered.count(), 0);
        // End moves from no selection to the last of the two slots, index 1, so Return has to pick
        // b.png.
        QTest::keyClick(picker, Qt::Key_End);
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(picked, QStringLiteral("b.png"));
        QTRY_VERIFY(!menu.isVisible());

        // The mouse: hovering a slot selects it, leaving the slots clears it, a click picks.
        menu.popup(window.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(picker->isVisible());
        const QPoint first = picker->imageViews().at(0)->mapTo(picker, QPoint(5, 5));
        // Sent by hand with no button held, which makes it a plain hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, first, picker->mapToGlobal(first), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(picker, &move);
        QCOMPARE(picker->selectedIndex(), 0);
        // The corner point (1, 1) lies outside the slots but inside the picker.
        QMouseEvent away(QEvent::MouseMove, QPoint(1, 1), picker->mapToGlobal(QPoint(1, 1)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(picker, &away);
        QCOMPARE(picker->selectedIndex(), -1);
        // The selection has just been cleared, so the click must find its slot from the position
        // alone.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, first);
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(picked, QStringLiteral("a.png"));
        QTRY_VERIFY(!menu.isVisible());
    }

    // No animation is expected in two cases: when the heights match, leaving nothing to do, and
    // when the tab view forbids resizing although the heights differ.
    void tabSwitchFitsTheWindowToThePane_data() {
        QTest::addColumn<bool>("resizes");
        QTest::addColumn<int>("fromHeight");
        QTest::addColumn<int>("toHeight");
        QTest::addColumn<bool>("animates");
        QTest::newRow("taller pane grows the window") << true << 100 << 300 << true;
        QTest::newRow("shorter pane shrinks it") << true << 300 << 120 << true;
        QTest::newRow("equal heights do not animate") << true << 150 << 150 << false;
        QTest::newRow("resizing turned off") << false << 100 << 300 << false;
    }
    void tabSwitchFitsTheWindowToThePane() {
        QFETCH(bool, resizes);
        QFETCH(int, fromHeight);
        QFETCH(int, toHeight);
        QFETCH(bool, animates);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        OLResizingTabViewController* tabs =
            resizes ? new OLResizingTabViewController(&window) : new FixedTabView(&window);
        layout->addWidget(tabs);
        tabs->addTab(paneOfHeight(fromHeight), QStringLiteral("One"));
        tabs->addTab(paneOfHeight(toHeight), QStringLiteral("Two"));
        window.move(40, 60);
        window.show();
        window.adjustSize();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        // The pane may be given more room than its content asks for, so the real height is the
        // base for the sums below.
        const int paneArea = tabs->currentWidget()->height();
        QVERIFY(paneArea >= fromHeight);

        QSignalSpy finished(tabs, &OLResizingTabViewController::transitionFinished);
        tabs->setCurrentIndex(1);
        QPropertyAnimation* animation = tabs->windowAnimation();
        QCOMPARE(animation != nullptr, animates);
        // With nothing to animate, the transition is reported before setCurrentIndex returns, and
        // the window stays as it was.
        if (!animates) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(window.geometry(), before);
            return;
        }
        QCOMPARE(animation->duration(), 300);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(window.geometry(), before); // no jump before the animation runs
        const QRect target = animation->endValue().toRect();
        // The top left corner is fixed, so the window grows and shrinks at its lower edge.
        QCOMPARE(target.topLeft(), before.topLeft());
        // Moving the animation's clock to its end finishes it at once, without a wait of 300 ms.
        animation->setCurrentTime(animation->duration());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        // Lets pending layout and resize events run, as the heights read next depend on them.
        QCoreApplication::processEvents();
        // The pane shows whole and the window holds little more than it.
        const int shown = tabs->currentWidget()->height();
        QVERIFY2(shown >= toHeight && shown <= toHeight + 4, qPrintable(QString::number(shown)));
        QCOMPARE(window.geometry().topLeft(), before.topLeft());
        // The window changes by the difference between the panes. If the first pane had exactly
        // 100, a pane of 300 makes the window 200 higher; 4 pixels are allowed for the layout.
        QVERIFY(std::abs(window.height() - (before.height() - paneArea + toHeight)) <= 4);

        // Back to the first pane: the window returns to its first size, still with its top in place.
        tabs->setCurrentIndex(0);
        // The animation is fetched again for the way back; the pointer from the first switch is
        // not reused.
        QVERIFY(tabs->windowAnimation());
        tabs->windowAnimation()->setCurrentTime(tabs->windowAnimation()->duration());
        QCoreApplication::processEvents();
        QCOMPARE(window.geometry().topLeft(), before.topLeft());
        QVERIFY(std::abs(window.height() - (before.height() - paneArea + fromHeight)) <= 4);
    }
};

QObject* createContainerTests() {
    return new TestContainers;
}

#include "tst_containers.moc"
