#pragma once

#include <QUndoCommand>

#include <functional>

// An undoable command already carried out: undo runs `undo`, redo runs `redo` again. The
// command was done before it was pushed, so the first redo (the push) does nothing.
class OLUndoBlockCommand : public QUndoCommand {
public:
    OLUndoBlockCommand(const QString& name, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(name), m_undo(std::move(undo)), m_redo(std::move(redo)) {}

    void undo() override { m_undo(); }
    void redo() override {
        if (m_pushed)
            m_redo();
        m_pushed = true;
    }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    bool m_pushed = false;
};
