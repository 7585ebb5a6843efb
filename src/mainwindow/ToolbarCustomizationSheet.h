#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class ToolbarCustomizationSheet;
}

// The sheet that chooses the main window's toolbar items and their order: the allowed items on
// one side (every one except the flexible space at most once), the toolbar's on the other.
class ToolbarCustomizationSheet : public QDialog {
    Q_OBJECT
public:
    ToolbarCustomizationSheet(const QStringList& shown, const QStringList& defaults, QWidget* parent = nullptr);
    ~ToolbarCustomizationSheet() override;

    // The toolbar's identifiers as chosen now.
    QStringList itemIdentifiers() const;
    void setItemIdentifiers(const QStringList& identifiers);

    // Moves the available item of the identifier onto the toolbar, after the selected item (at
    // the end without one); removes, moves up or down the selected toolbar item.
    void addItem(const QString& identifier);
    void removeSelectedItem();
    void moveSelectedItem(int by);
    void useDefaultSet();

    // Selects a row of the toolbar's list (-1 for none).
    void selectShownRow(int row);

private:
    void fillAvailable();
    void updateButtons();

    std::unique_ptr<Ui::ToolbarCustomizationSheet> m_ui;
    QStringList m_defaults;
};
