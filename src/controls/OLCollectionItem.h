#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

class QWidget;

// One item of a collection view: a represented object and the view that shows it. A
// collection view copies its prototype item for each object it shows; copies share the
// prototype's view factory and get views of their own.
class OLCollectionItem : public QObject {
    Q_OBJECT
public:
    using ViewFactory = std::function<QWidget*()>;

    explicit OLCollectionItem(ViewFactory viewFactory = {}, QObject* parent = nullptr);
    ~OLCollectionItem() override;

    // A new item like this one (same factory, no represented object yet).
    virtual OLCollectionItem* copyItem() const;

    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    // The item's view, made on first use; it is deleted with the item.
    QWidget* view();

    bool isSelected() const { return m_selected; }
    // Stores the flag; an OLCollectionItemView view is told and repainted.
    void setSelected(bool selected);

private:
    ViewFactory m_viewFactory;
    QVariant m_representedObject;
    QWidget* m_view = nullptr;
    bool m_selected = false;
};
