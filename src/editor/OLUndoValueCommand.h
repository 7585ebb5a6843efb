#pragma once

#include <QUndoCommand>
#include <QVariant>

#include <functional>

// An undoable change already made: undo applies the old value, redo the new one again. The
// change itself happened before the command was pushed, so the first redo does nothing.
class OLUndoValueCommand : public QUndoCommand {
public:
    using Apply = std::function<void(const QVariant& value)>;

    OLUndoValueCommand(const QString& name, QVariant oldValue, QVariant newValue, Apply apply)
        : QUndoCommand(name), m_old(std::move(oldValue)), m_new(std::move(newValue)), m_apply(std::move(apply)) {}

    void undo() override { m_apply(m_old); }
    void redo() override {
        if (m_pushed)
            m_apply(m_new);
        m_pushed = true;
    }

private:
    QVariant m_old;
    QVariant m_new;
    Apply m_apply;
    bool m_pushed = false;
};
