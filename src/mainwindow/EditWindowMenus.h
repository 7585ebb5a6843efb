#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

#include <memory>

class DMEntry;
class DMField;
class EditWindowController;
class MVEntryInfoPanelController;
class OLQuickLookWindowController;
class OLTableView;
class QAction;
class QMenu;
class QMenuBar;

// The main window's menus: the File (Import, Export), Entry and View menus, the context menus
// of the two lists, and the entry commands they reach (favourite, masking, fields, the entry
// information panel and the magnified field). Owned by the window controller, whose state the
// menus validate against.
class EditWindowMenus {
    Q_DECLARE_TR_FUNCTIONS(EditWindowController)
public:
    explicit EditWindowMenus(EditWindowController& window);
    ~EditWindowMenus();

    void installMenus(QMenuBar* bar);
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* entryMenu() const { return m_entryMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    QAction* menuAction(const QString& action) const;
    void validateMenuItems();
    // Masking or opening the entry editor's selected field.
    void performFieldCommand(const QString& action);
    void performMenuCommand(const QString& action);

    void installContextMenus();
    static QMenu* contextMenu(OLTableView* table);
    void validateContextMenu(OLTableView* table);
    // A context-menu command on `table` ("editEntry", "copy", "delete", ...), validated again.
    void performContextCommand(OLTableView* table, const QString& action);

    // The entries the entry commands act on: the clicked row or the selection.
    QList<QSharedPointer<DMEntry>> targetEntries() const;
    void toggleFavoriteStatus();
    void toggleAllMaskedFields();
    void updateMaskingToolbarItem();
    void addFieldOrAttachment();
    void removeFieldOrAttachments();
    MVEntryInfoPanelController* entryInfoPanelController();
    void showEntryInfoWindow();
    // The magnify command's field: the clicked row of the fields table when valid, else the
    // editor's selected field.
    QSharedPointer<DMField> magnifyTarget() const;
    void showQuickLook();
    OLQuickLookWindowController* quickLookWindowController() const { return m_quickLookWC.get(); }
    // At lock: the magnified field and the entry's information go with the data they show.
    void closeEntryWindows();

private:
    EditWindowController& m_window;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_entryMenu = nullptr;
    QList<QPair<QString, QAction*>> m_menuActions;
    std::unique_ptr<MVEntryInfoPanelController> m_entryInfoPanel;
    std::unique_ptr<OLQuickLookWindowController> m_quickLookWC;
    QMenu* m_viewMenu = nullptr;
};
