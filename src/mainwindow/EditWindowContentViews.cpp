/*
 * Builds the widget tree for the window's content and stores each widget in the EditWindowContent
 * it is given, so the content object reaches its views through its own members. A splitter holds
 * the category list, the entry list with its footer, and the detail pane, in that order, with a
 * thin progress bar below. The models are attached before the selection signals are connected,
 * because those signals come from the selection models that the tables get with their models.
 * Selection changes then flow to tableViewSelectionDidChange unless the content is selecting rows
 * itself.
 */
#include "mainwindow/EditWindowContentViews.h"

#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "controls/OLEntriesSearchResultsGroupRow.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLTableView.h"
#include "mainwindow/SplitViewLimits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared setup for both lists. The object name matters beyond lookup: the context menu of a list
// is named after it, so "entriesView" gives "entriesViewMenu".
OLTableView* makeList(const QString& name, QWidget* parent) {
    auto* table = new OLTableView(parent);
    table->setObjectName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    return table;
}
} // namespace

void EditWindowContentViews::build(EditWindowContent& content, OLEditingViewController* entryEditor) {
    content.m_contentView = new QWidget;
    content.m_contentView->setObjectName(QStringLiteral("contentView"));
    content.m_contentGuard = content.m_contentView;
    // The field is not added to any layout here; the window's wiring passes it to the toolbar,
    // which is why it is made before the toolbar exists.
    content.m_searchField = new QLineEdit(content.m_contentView);
    content.m_searchField->setObjectName(QStringLiteral("searchField"));
    content.m_searchField->setPlaceholderText(tr("Search"));
    content.m_searchField->setClearButtonEnabled(true);

    content.m_splitView = new QSplitter(Qt::Horizontal, content.m_contentView);
    content.m_splitView->setObjectName(QStringLiteral("splitView"));
    content.m_categoriesView = makeList(QStringLiteral("categoriesView"), content.m_splitView);
    content.m_categoriesView->setModel(&content.m_categoryModel);

    auto* entriesPanel = new QWidget(content.m_splitView);
    entriesPanel->setObjectName(QStringLiteral("splitViewEntriesPanel"));
    content.m_entriesView = makeList(QStringLiteral("entriesView"), entriesPanel);
    content.m_entriesView->setModel(&content.m_entryModel);
    content.m_searchResultsRow = new OLEntriesSearchResultsGroupRow(content.m_entriesView);
    content.m_entriesCountField = new QLabel(entriesPanel);
    content.m_entriesCountField->setObjectName(QStringLiteral("entriesCountField"));
    content.m_entriesCountField->setAlignment(Qt::AlignCenter);
    // Under the list: its count and the button that adds to it (an entry, or a note in Journal).
    content.m_addEntryButton = new QToolButton(entriesPanel);
    content.m_addEntryButton->setObjectName(QStringLiteral("addEntryButton"));
    content.m_addEntryButton->setText(QStringLiteral("+"));
    content.m_addEntryButton->setAutoRaise(true);
    content.m_addEntryButton->setFocusPolicy(Qt::StrongFocus);
    content.setAddButtonAction(QStringLiteral("addEntry"));
    // The lambda reads the action at the moment of the click, so a later setAddButtonAction
    // changes what the button does without a new connection.
    QObject::connect(content.m_addEntryButton, &QToolButton::clicked, &content,
                     [&content] { emit content.addButtonTriggered(content.m_addButtonAction); });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 4, 0);
    footer->addWidget(content.m_addEntryButton);
    footer->addWidget(content.m_entriesCountField, 1);
    // An empty stretch as wide as the button balances it on the other side, which keeps the
    // centred count near the middle of the list. The size hint is read after the text and style
    // are set, since both affect it.
    footer->addSpacing(content.m_addEntryButton->sizeHint().width());
    auto* entriesLayout = new QVBoxLayout(entriesPanel);
    entriesLayout->setContentsMargins(0, 0, 0, 0);
    entriesLayout->addWidget(content.m_entriesView, 1);
    entriesLayout->addLayout(footer);

    if (!entryEditor)
        entryEditor = new OLEntryViewController;
    content.m_detailPane = new DetailPane(entryEditor, new OLNoteViewController, content.m_splitView);
    // The panes already have the splitter as parent; adding them explicitly fixes their order as 0
    // categories, 1 entries, 2 detail. The minimum widths and stretch factors below rely on these
    // indexes.
    content.m_splitView->addWidget(content.m_categoriesView);
    content.m_splitView->addWidget(entriesPanel);
    content.m_splitView->addWidget(content.m_detailPane);
    content.m_splitView->setChildrenCollapsible(false);
    for (int pane = 0; pane < content.m_splitView->count(); ++pane)
        content.m_splitView->widget(pane)->setMinimumWidth(SplitViewLimits::minimumWidth(pane));
    // Only the detail pane has a stretch factor above zero, so it takes up the change when the
    // window is resized and the two lists keep their widths.
    content.m_splitView->setStretchFactor(0, 0);
    content.m_splitView->setStretchFactor(1, 0);
    content.m_splitView->setStretchFactor(2, 1);
    // 180 + 260 + 520 = 960, the width loadWindow gives a new window. The splitter scales these
    // shares when the space differs.
    content.m_splitView->setSizes({180, 260, 520});

    content.m_progressBar = new QProgressBar(content.m_contentView);
    content.m_progressBar->setObjectName(QStringLiteral("largeOperationProgressBar"));
    content.m_progressBar->setTextVisible(false);
    content.m_progressBar->setMaximumHeight(6);
    content.m_progressBar->hide();

    auto* layout = new QVBoxLayout(content.m_contentView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content.m_splitView, 1);
    layout->addWidget(content.m_progressBar);

    // Must come after setModel, which replaces the table's selection model; setting another model
    // later would leave this connection on the old one. Code that sets m_programmaticSelection
    // while it changes rows keeps the handler from running.
    QObject::connect(content.m_categoriesView->selectionModel(), &QItemSelectionModel::selectionChanged, &content,
                     [&content]() {
                         if (!content.m_programmaticSelection)
                             content.tableViewSelectionDidChange(true);
                     });
    // The argument tells the handler which list changed: true for categories, false for entries.
    QObject::connect(content.m_entriesView->selectionModel(), &QItemSelectionModel::selectionChanged, &content,
                     [&content]() {
                         if (!content.m_programmaticSelection)
                             content.tableViewSelectionDidChange(false);
                     });
}
