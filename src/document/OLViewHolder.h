#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// The one owner of a view that a window takes over later. Until the view has a parent the
// holder owns it and deletes it with itself; once a parent takes it (QEvent::ParentChange),
// the parent owns it and the holder only points at it, so the view is deleted exactly once,
// whichever of the two goes first.
class OLViewOwnership : public QObject {
public:
    OLViewOwnership() = default;
    ~OLViewOwnership() override;

    // Takes `view` over (deleting the one held before, if still held).
    void reset(QWidget* view);
    QWidget* widget() const { return m_view; }
    // Whether the holder still owns the view (no parent has taken it yet).
    bool ownsView() const { return m_owned != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    std::unique_ptr<QWidget> m_owned;
    QPointer<QWidget> m_view;
};

template <class View> class OLViewHolder : public OLViewOwnership {
public:
    View* get() const { return static_cast<View*>(widget()); }
    operator View*() const { return get(); }
    View* operator->() const { return get(); }
};
