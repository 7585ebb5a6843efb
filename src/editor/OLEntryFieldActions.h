#pragma once

#include "platform/datamodel/DMField.h"
#include "editor/IconSelectorViewController.h"
#include "controls/OLTableViewResponder.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>

class MVBundledURLHandler;
class MVEraseboard;
class OLAutoCompleteWindowController;
class OLEntryViewController;
class OLQuickLookWindowController;
class QMenu;

// What an entry editor does with a field besides editing it: the fields table's context menu
// and its validation, double clicks and right clicks on the cells, copying, opening, showing
// or hiding a value, the magnified value, the password review, the entry toolbar items and the
// entry's icon. Owned by its entry editor, whose entry and editing state it reads.
// `clickedRow` -1: the selected field.
class OLEntryFieldActions : public QObject, public IconSelectorDelegate {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    struct MenuItemValidation {
        bool enabled = false;
        bool hidden = false;
        // Empty: the item keeps its title.
        QString title;
        QString image;
    };

    // A child of `view`.
    explicit OLEntryFieldActions(OLEntryViewController& view);
    ~OLEntryFieldActions() override;

    // Made once, with the editor's view.
    void buildFieldsMenu();
    void installFieldsCopyResponder();
    // Double clicks and right clicks on every part of a field cell reach eventFilter().
    void watchCell(QWidget* cell);
    // What was shown of the former entry goes with it: the review pop-up and the magnified value.
    void closeFieldWindows();

    bool copyField(int clickedRow = -1);
    void launchField(int clickedRow = -1);
    void doubleClickedField(int row);
    void rightClickDeleteField(int clickedRow);
    void toggleMasking(int clickedRow = -1);
    void toggleAllMaskedFields();
    bool allFieldsUnmasked() const { return m_allFieldsUnmasked; }
    bool isShownMasked(const DMField* field) const;
    MenuItemValidation validateMenuItem(const QString& action, int clickedRow = -1) const;
    bool validateEntryToolbarItem(bool activeOnEditOnly, bool activeOnViewOnly) const;
    QMenu* fieldsMenu() const { return m_fieldsMenu; }
    void validateFieldsMenu();
    void reviewPassword(int clickedRow = -1);
    OLAutoCompleteWindowController* passwordReviewWindow() const { return m_reviewWindow; }
    void showQuickLook(int clickedRow = -1);
    OLQuickLookWindowController* quickLookWindow() const { return m_quickLook.get(); }

    void showEntryIcon();
    void iconButtonPushed();
    IconSelectorViewController* iconSelector() const { return m_iconSelector; }
    void selectedImageWithImageName(const QString& imageName) override;
    void updateImageFileName(const QString& imageName);
    void setEraseboard(MVEraseboard* eraseboard) { m_eraseboard = eraseboard; }
    void setURLHandler(MVBundledURLHandler* handler) { m_urlHandler = handler; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reviewPasswordAt(int index);
    void updateMaskingSummary();

    OLEntryViewController& m_view;
    bool m_allFieldsUnmasked = false;
    MVEraseboard* m_eraseboard = nullptr;
    MVBundledURLHandler* m_urlHandler = nullptr;
    std::unique_ptr<OLTableViewResponder> m_fieldsResponder;
    IconSelectorViewController* m_iconSelector = nullptr;
    QMenu* m_fieldsMenu = nullptr;
    // The row the open context menu was asked for (-1: none).
    int m_menuRow = -1;
    OLAutoCompleteWindowController* m_reviewWindow = nullptr;
    std::unique_ptr<OLQuickLookWindowController> m_quickLook;
};
