#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class MVEntryInfoPanelController;
}

// The panel with the selected entry's name, identifier and times of last update and
// creation. It is made once and follows the selection while it exists, shown or not.
class MVEntryInfoPanelController : public QWidget {
    Q_OBJECT
public:
    explicit MVEntryInfoPanelController(QWidget* parent = nullptr);
    ~MVEntryInfoPanelController() override;

    DMEntryPtr entry() const { return m_entry; }
    // Stores the entry (or none) when it differs from the shown one and shows it.
    void setEntry(const DMEntryPtr& entry);
    void updateInterface();

    QLineEdit* nameField() const;
    QLineEdit* GUIDField() const;
    QLineEdit* updatedField() const;
    QLineEdit* createdField() const;

    // A stored time ("yyyy-MM-dd HH:mm:ss", UTC) in the user's local time and format; an
    // empty or unreadable one gives an empty text.
    static QString displayTime(const QString& stamp);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::MVEntryInfoPanelController> m_ui;
    DMEntryPtr m_entry;
    QMetaObject::Connection m_nameConnection;
};
