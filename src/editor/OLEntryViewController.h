#pragma once

#include "DMEntry.h"
#include "DMEntryFieldValueDelegate.h"
#include "MVStringDisplayFormatter.h"
#include "OLEditingViewController.h"

class OLFieldCellView;
class OLFieldsTableModel;
class OLFieldsTableView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QUndoStack;
class QVariantAnimation;

// Tab identifiers of the entry editor.
inline const QString FieldsTabItemIdentifier = QStringLiteral("FieldsTabItem");
inline const QString AttachmentsTabItemIdentifier = QStringLiteral("AttachmentsTabItem");

// The editor of ordinary entries in the detail pane: the entry's name, category and favourite
// flag, and its fields as a two-column table. In editing mode the entry, its fields and its
// attachments keep the sync session open while they save; ending editing saves the entry once,
// which ends the session. Changes are counted and undoable on undoStack().
class OLEntryViewController : public OLEditingViewController, public DMEntryFieldValueDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool showProtectedFields READ showProtectedFields WRITE setShowProtectedFields NOTIFY
                   showProtectedFieldsChanged)
public:
    explicit OLEntryViewController(QWidget* parent = nullptr);
    ~OLEntryViewController() override;

    DMEntryPtr entry() const override { return m_entry; }
    // Shows another entry; showing the shown one again changes nothing.
    void setEntry(const DMEntryPtr& entry) override;
    // Row heights, label column width (after setEntry).
    void updateView();
    // Reads the entry again (after a sync), without undo actions or counted changes.
    void reloadData();

    void startEditing() override;
    void stopEditing() override;
    bool isEditing() const override { return m_editing; }
    bool isEditingField() const;

    quint64 numberOfChangesMade() const { return m_numberOfChangesMade; }
    bool showProtectedFields() const { return m_showProtectedFields; }
    void setShowProtectedFields(bool show);
    DMFieldPtr selectedField() const { return m_selectedField; }

    void makeDefaultFirstResponderBasedOnSelectedTab();
    // 0: the fields tab, 1: the attachments tab.
    void selectTabViewItem(int index);
    int selectedTabIndex() const;

    // Off while a sync applies changes, so that they make no undo actions or counted changes.
    void startObservingEntryAttributeChanges();
    void stopObservingEntryAttributeChanges();

    QUndoStack* undoStack() const { return m_undoStack; }
    OLFieldsTableView* fieldsView() const { return m_fieldsView; }
    QLineEdit* nameField() const { return m_nameField; }
    QLabel* categoryLabel() const { return m_categoryLabel; }
    QToolButton* toggleFavoriteButton() const { return m_toggleFavoriteButton; }
    QStackedWidget* tabView() const { return m_tabView; }
    // The cell of a fields table row in column 0 (label) or 1 (value), or null.
    OLFieldCellView* cellAt(int row, int column) const;

    // The height of a fields-table row, from the cache or measured and cached.
    double heightOfRow(int row);
    // Drops every cached height and measures every row again.
    void recalculateAllRowHeights();
    // Sets the label column to fit the labels (animated when shown).
    void resizeFieldLabelColumnWidth();

    void entryFieldChangedAtIndex(DMEntry* entry, DMField* field, int index) override;

signals:
    void entryChanged(const DMEntryPtr& entry);
    void isEditingChanged(bool editing);
    void showProtectedFieldsChanged(bool show);

protected:
    void fixedWidthFontPreferenceChanged(bool useFixedWidth) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildView();
    void setIsEditing(bool editing);
    void saveEntry();
    void countChange() { ++m_numberOfChangesMade; }
    void clearUndoHistory();
    void entryAttributeChanged(const QString& attribute, const QVariant& oldValue, const QVariant& newValue);
    void pushUndo(const QString& name, const QVariant& oldValue, const QVariant& newValue,
                  std::function<void(const QVariant&)> apply);
    void setFieldValue(const QString& text, const DMFieldPtr& field);
    void controlTextDidChange();
    void tableViewSelectionDidChange();
    void reloadFieldsKeepingSelection();
    void makeCells();
    void configureCells(int row);
    void showEntryHeader();
    void typesDidChange();

    DMEntryPtr m_entry;
    bool m_editing = false;
    quint64 m_numberOfChangesMade = 0;
    bool m_showProtectedFields = false;
    DMFieldPtr m_selectedField;
    QString m_undoTextViewValue;
    bool m_updatedPasswordsDuringEditing = false;
    bool m_updatedPINSDuringEditing = false;
    bool m_isObservingEntryAttributes = false;
    bool m_applyingUndo = false;
    QMetaObject::Connection m_attributeConnection;
    MVStringDisplayFormatter m_totpFormatter{MVStringDisplayFormatter::OneTimeCode};

    QUndoStack* m_undoStack;
    QLineEdit* m_nameField;
    QLabel* m_categoryLabel;
    QToolButton* m_toggleFavoriteButton;
    QTabBar* m_tabViewSegmentedControl;
    QStackedWidget* m_tabView;
    OLFieldsTableView* m_fieldsView;
    OLFieldsTableModel* m_fieldsModel;
    QVariantAnimation* m_labelColumnAnimation;

    // Typing counts one change per selection of a row, across all editors.
    static bool s_textChangeMark;
};
