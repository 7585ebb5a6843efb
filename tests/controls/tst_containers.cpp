#include "ControlsTests.h"
#include "OLResizingTabViewController.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>

namespace {

QWidget* paneOfHeight(int height) {
    // The height comes from the content, as in a real pane; a pane not shown gives it up.
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(pane);
    content->setMinimumSize(200, height);
    layout->addWidget(content);
    return pane;
}

class FixedTabView : public OLResizingTabViewController {
public:
    using OLResizingTabViewController::OLResizingTabViewController;
    bool allowsWindowResize() const override { return false; }
};

} // namespace

class TestContainers : public QObject {
    Q_OBJECT
private slots:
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
        const int paneArea = tabs->currentWidget()->height();
        QVERIFY(paneArea >= fromHeight);

        QSignalSpy finished(tabs, &OLResizingTabViewController::transitionFinished);
        tabs->setCurrentIndex(1);
        QPropertyAnimation* animation = tabs->windowAnimation();
        QCOMPARE(animation != nullptr, animates);
        if (!animates) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(window.geometry(), before);
            return;
        }
        QCOMPARE(animation->duration(), 300);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(window.geometry(), before); // no jump before the animation runs
        const QRect target = animation->endValue().toRect();
        QCOMPARE(target.topLeft(), before.topLeft());
        animation->setCurrentTime(animation->duration());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        QCoreApplication::processEvents();
        // The pane shows whole and the window holds little more than it.
        const int shown = tabs->currentWidget()->height();
        QVERIFY2(shown >= toHeight && shown <= toHeight + 4, qPrintable(QString::number(shown)));
        QCOMPARE(window.geometry().topLeft(), before.topLeft());
        QVERIFY(std::abs(window.height() - (before.height() - paneArea + toHeight)) <= 4);

        // Back to the first pane: the window returns to its first size, still with its top in place.
        tabs->setCurrentIndex(0);
        QVERIFY(tabs->windowAnimation());
        tabs->windowAnimation()->setCurrentTime(tabs->windowAnimation()->duration());
        QCoreApplication::processEvents();
        QCOMPARE(window.geometry().topLeft(), before.topLeft());
        QVERIFY(std::abs(window.height() - (before.height() - paneArea + fromHeight)) <= 4);
    }
};

QObject* createContainerTests() { return new TestContainers; }

#include "tst_containers.moc"
