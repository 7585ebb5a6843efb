#pragma once

#include "platform/datamodel/DMCategory.h"
#include "editor/IconSelectorViewController.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;
class QToolButton;
class QUndoStack;

// The category sheet: names a new category or renames one and picks its icon, with an undo
// history of its own. Confirming stores the name and saves the category when it changed (a
// new category always); cancelling puts the stored name back and saves nothing. The caller
// restores an icon changed before a cancel.
class OLEditCategorySheetController : public QObject, public IconSelectorDelegate {
    Q_OBJECT
public:
    enum EditingMode { CreateMode = 1, EditMode = 2 };

    explicit OLEditCategorySheetController(QObject* parent = nullptr);
    ~OLEditCategorySheetController() override;

    DMCategoryPtr category() const { return m_category; }
    void setCategory(const DMCategoryPtr& category);
    int editingMode() const { return m_editingMode; }
    void setEditingMode(int mode);

    // Made on first use ("EditCategorySheet").
    QDialog* window();
    QLineEdit* nameField();
    QPushButton* dismissButton();
    QToolButton* categoryIconButton();
    QUndoStack* categoryUndoManager() const { return m_undoStack; }
    // The icon selector while it is open.
    IconSelectorViewController* iconSelector() const { return m_iconSelector; }

    // Opens the sheet over `parent`; `ended` gets 1 (confirmed) or 0 (cancelled).
    void beginSheet(QWidget* parent, std::function<void(int returnCode)> ended);

    void dismiss();
    void cancel();
    void iconButtonPushed();
    void selectedImageWithImageName(const QString& imageName) override;

    // Name typing: the text when editing began, and the undo step when it ended.
    void controlTextDidBeginEditing();
    void controlTextDidEndEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateInterface();
    void showIcon();
    void setCategoryImageName(const QString& name);
    void endSheet(int returnCode);

    DMCategoryPtr m_category;
    int m_editingMode = EditMode;
    QPointer<QDialog> m_window;
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_dismissButton = nullptr;
    QToolButton* m_categoryIconButton = nullptr;
    QUndoStack* m_undoStack;
    QPointer<IconSelectorViewController> m_iconSelector;
    std::optional<QString> m_categoryNameUndoText;
    std::function<void(int)> m_ended;
};
