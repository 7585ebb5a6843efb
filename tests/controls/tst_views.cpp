/*
 * Exercises the list and drawing widgets: enabling a widget tree, stacking and archiving
 * collection items, painting a group row and running the check mark animation. The collection
 * tests go from the pure layout calculation to a live view that makes its item views through a
 * prototype. Several tests repeat a call with the same input, because the second call must neither
 * lose remembered state nor build anything anew.
 */
#include "ControlsTests.h"
#include "controls/KeyloftColors.h"
#include "controls/MVCollectionLayout.h"
#include "controls/MVCollectionView.h"
#include "controls/OLAnimatedCheckMarkView.h"
#include "controls/OLCheckMarkLayer.h"
#include "controls/OLCollectionItem.h"
#include "controls/OLCollectionItemView.h"
#include "controls/OLEntriesSearchResultsGroupRow.h"
#include "controls/SubviewsEnabled.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVariantAnimation>
#include <QtTest>

class TestViews : public QObject {
    Q_OBJECT
private slots:
    // Some buttons are disabled by their own setting before the call, directly under the content
    // and one level deeper. Enabling again must restore each widget's earlier state instead of
    // switching everything on.
    void subviewsEnabledKeepsOwnStates() {
        QWidget content;
        auto* ownDisabled = new QPushButton(&content);
        ownDisabled->setEnabled(false);
        auto* plain = new QPushButton(&content);
        auto* box = new QWidget(&content);
        auto* nested = new QPushButton(box);
        auto* nestedOwnDisabled = new QPushButton(box);
        nestedOwnDisabled->setEnabled(false);

        setSubviewsEnabled(&content, false);
        // If the second call recorded the states it finds, all of them would read as disabled, and
        // the later enable would leave the plain button off.
        setSubviewsEnabled(&content, false); // a second disable changes nothing
        for (QWidget* w : {static_cast<QWidget*>(ownDisabled), static_cast<QWidget*>(plain), box,
                           static_cast<QWidget*>(nested), static_cast<QWidget*>(nestedOwnDisabled)})
            QVERIFY(!w->isEnabled());
        // The call acts on what lies below the widget, not on the widget passed in.
        QVERIFY(content.isEnabled());

        setSubviewsEnabled(&content, true);
        QVERIFY(!ownDisabled->isEnabled());
        QVERIFY(plain->isEnabled());
        QVERIFY(box->isEnabled());
        QVERIFY(nested->isEnabled());
        QVERIFY(!nestedOwnDisabled->isEnabled());
    }

    void collectionLayout() {
        // Each frame starts where the previous one ends: heights 10, 25 and 5 give tops 0, 10 and
        // 35 and a total of 40. With items that total is the view height, though 300 was passed;
        // with none, the 300 stays.
        const auto layout = MVCollectionLayout::stack(120, 300, {10, 25, 5});
        QCOMPARE(layout.frames, (QList<QRect>{QRect(0, 0, 120, 10), QRect(0, 10, 120, 25), QRect(0, 35, 120, 5)}));
        QCOMPARE(layout.viewSize, QSize(120, 40));
        QCOMPARE(MVCollectionLayout::stack(120, 300, {}).viewSize, QSize(120, 300));
        // Four wraps round three to 1. Zero as the second argument gives -1, where a remainder
        // would be undefined.
        QCOMPARE(collectionBackgroundIndex(4, 3), 1);
        QCOMPARE(collectionBackgroundIndex(4, 0), -1);
    }

    void collectionContent() {
        QScrollArea scroll;
        scroll.resize(200, 150);
        auto* view = new MVCollectionView;
        scroll.setWidget(view);
        view->resize(180, 10);
        int made = 0;
        // The factory counts its calls, which later shows whether item views were reused or made
        // again. Its views are 50 by 30: the collection keeps the height and stretches the width
        // to its own 180.
        view->setItemPrototype(new OLCollectionItem([&made] {
            ++made;
            auto* itemView = new OLCollectionItemView;
            itemView->resize(50, 30);
            return itemView;
        }));
        QSignalSpy changed(view, &MVCollectionView::contentChanged);

        const QVariantList content{QStringLiteral("a"), QStringLiteral("b")};
        view->setContent(content);
        QCOMPARE(changed.count(), 1);
        const auto items = view->items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->representedObject(), QVariant(QStringLiteral("b")));
        // The second item lies below the first, 30 high, so it starts at 30; two such rows turn
        // the view's height of 10 into 60.
        QCOMPARE(items[1]->view()->geometry(), QRect(0, 30, 180, 30));
        QCOMPARE(view->size(), QSize(180, 60));

        view->setContent(content); // the same content only re-arranges
        QCOMPARE(changed.count(), 1);
        // The lists hold pointers, so equality means the very same item objects survived, and with
        // them state such as a selection.
        QCOMPARE(view->items(), items);
        QCOMPARE(made, 2);

        items[0]->setSelected(true);
        // Selecting the item has to reach its view, since the view is what shows it.
        QVERIFY(qobject_cast<OLCollectionItemView*>(items[0]->view())->isSelected());

        view->setContent({QStringLiteral("c")});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(view->items().size(), 1);
        // No event loop runs between setContent and this line, so the old item views must have
        // left the parent by the time the call returns, not at some later deletion.
        QCOMPARE(view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    // The archive is a plain map filled by one view and read by a fresh one. Content and items
    // must come back as well as the two numbers.
    void collectionArchiveKeepsRowsAndColumns() {
        MVCollectionView original;
        original.setColumns(3);
        original.setRows(4);
        original.setItemPrototype(new OLCollectionItem);
        original.setContent({1, 2});
        QVariantMap archive;
        original.encodeWithCoder(archive);

        MVCollectionView restored;
        restored.initWithCoder(archive);
        QCOMPARE(restored.columns(), 3);
        QCOMPARE(restored.rows(), 4);
        QCOMPARE(restored.content(), (QVariantList{1, 2}));
        QCOMPARE(restored.items().size(), 2);
        // Both views are alive here, so the restored one needs a prototype object of its own
        // instead of a pointer to the original's.
        QVERIFY(restored.itemPrototype() && restored.itemPrototype() != original.itemPrototype());
    }

    void searchResultsRowIsBlueWithLightText() {
        QImage image(200, 24, QImage::Format_ARGB32);
        // A black background makes sure that the colour checked below was painted by the row.
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("Search Results"));
        OLEntriesSearchResultsGroupRow row;
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            row.paint(&painter, option, model.index(0, 0));
        }
        // This pixel is in the top right corner, so it samples the background and not the title.
        QCOMPARE(image.pixelColor(198, 1), KeyloftColors::keyloftBlueAdaptiveColor());
        // The contents are drawn with an option that no longer says selected, so the light colour
        // has to be in the Text role.
        const QStyleOptionViewItem contents = OLEntriesSearchResultsGroupRow::emphasizedOption(option);
        QVERIFY(!(contents.state & QStyle::State_Selected));
        QCOMPARE(contents.palette.color(QPalette::Text), QColor(Qt::white));
    }

    void checkMarkAnimatesOnce() {
        OLAnimatedCheckMarkView view;
        view.resize(80, 80);
        // The returned value is in seconds while the animations count milliseconds, hence the
        // division by 1000. It must equal the sum of all layer durations, not the longest one.
        const double first = view.animate();
        double sum = 0;
        for (const OLCheckMarkLayer* layer : view.checkMarkLayers()) {
            QCOMPARE(layer->drawLineAnimation()->objectName(), QStringLiteral("drawLineAnimation"));
            sum += layer->drawLineAnimation()->duration() / 1000.0;
        }
        QVERIFY(first > 0);
        QCOMPARE(first, sum);

        const int layers = int(view.checkMarkLayers().size());
        // A second call while the first run is under way returns the same duration and adds no
        // layers.
        QCOMPARE(view.animate(), first);
        QCOMPARE(int(view.findChildren<OLCheckMarkLayer*>().size()), layers);
        // Waits in real time for the last layer to be fully drawn, for up to three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(view.checkMarkLayers().last()->progress(), 1.0, 3000);
    }
};

QObject* createViewTests() {
    return new TestViews;
}

#include "tst_views.moc"
