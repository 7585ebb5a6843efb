#pragma once

#include "platform/datamodel/DMEntry.h"
#include "util/WindowController.h"

#include <QList>

#include <functional>
#include <memory>

class QStandardItemModel;
namespace Ui {
class RearviewWindow;
}

// The Rearview window: every ordinary entry (no notes or images), the one not updated for the
// longest time first. Double-click or Return shows the entry in the main window and sends
// this window behind. The list is a snapshot taken when the window is shown.
class OLRearviewWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLRearviewWindowController(QObject* parent = nullptr);
    ~OLRearviewWindowController() override;

    // Fetches the entries again.
    void loadData();
    QList<DMEntryPtr> entries() const { return m_entries; }
    // Acts on the row (the table's double-click); nothing for a row outside the list.
    void doubleClickEntry(int row);

    // Selects an entry by its key in the main window (the document installs it).
    void setSelectEntryHandler(std::function<void(const QString&)> handler) { m_selectEntry = std::move(handler); }

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::RearviewWindow> m_ui;
    QStandardItemModel* m_model = nullptr;
    QList<DMEntryPtr> m_entries;
    std::function<void(const QString&)> m_selectEntry;
};
