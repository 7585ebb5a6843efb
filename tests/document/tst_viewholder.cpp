// The holder of a view that a window takes over: it owns the view only until a parent has it,
// so the view is deleted exactly once, whichever of holder and parent goes first.

#include "support/TestMain.h"
#include "document/OLViewHolder.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

#include <memory>

// Every check watches the view through a QPointer, which turns null when the widget is deleted, so
// a view that is gone can be asked about without touching freed memory.
class TestViewHolder : public QObject {
    Q_OBJECT
private slots:
    // No row sets parentGoesFirst without parented: the window's end would not take an unparented
    // view with it, and the check inside the block would fail.
    void viewIsDeletedOnce_data() {
        QTest::addColumn<bool>("parented");
        QTest::addColumn<bool>("parentGoesFirst");
        QTest::addColumn<bool>("aliveAfterHolder");
        QTest::newRow("never taken: dies with the holder") << false << false << false;
        QTest::newRow("taken: outlives the holder") << true << false << true;
        QTest::newRow("taken, parent gone first") << true << true << false;
    }
    void viewIsDeletedOnce() {
        QFETCH(bool, parented);
        QFETCH(bool, parentGoesFirst);
        QFETCH(bool, aliveAfterHolder);
        auto window = std::make_unique<QWidget>();
        QPointer<QWidget> view;
        {
            // The holder lives in an inner block so that its destructor runs while the view, and
            // in the second row the window, still exist.
            OLViewHolder<QWidget> holder;
            view = new QWidget;
            holder.reset(view);
            QVERIFY(holder.ownsView());
            if (parented)
                view->setParent(window.get());
            // Nobody tells the holder about setParent; ownsView has to follow the view's parent by
            // itself.
            QCOMPARE(holder.ownsView(), !parented);
            QCOMPARE(holder.get(), view.data());
            if (parentGoesFirst) {
                window.reset();
                QVERIFY(!view);
                QVERIFY(!holder.get());
            }
        }
        QCOMPARE(!view.isNull(), aliveAfterHolder);
        // In the third row the window is already gone, and resetting an empty unique_ptr does
        // nothing.
        window.reset();
        QVERIFY(!view);
    }

    void viewWithAParentIsNeverOwned() {
        QWidget window;
        QPointer<QWidget> view = new QWidget(&window);
        {
            OLViewHolder<QWidget> holder;
            holder.reset(view);
            QVERIFY(!holder.ownsView());
        }
        QVERIFY(view);
    }

    void resetDeletesTheViewStillHeld() {
        OLViewHolder<QWidget> holder;
        QPointer<QWidget> first = new QWidget;
        holder.reset(first);
        QPointer<QWidget> second = new QWidget;
        // The first view has no parent, so replacing it must delete it or it would leak.
        holder.reset(second);
        QVERIFY(!first);
        QCOMPARE(holder.get(), second.data());
        QVERIFY(holder.ownsView());
    }
};

KEYLOFT_TEST_MAIN(TestViewHolder)
#include "tst_viewholder.moc"
