#pragma once

#include <QWidget>

// The top-level window of an attachment viewer: Ctrl+W and Escape close it as its close
// button would.
class OLAttachmentWindow : public QWidget {
    Q_OBJECT
public:
    explicit OLAttachmentWindow(QWidget* parent = nullptr);

    // The viewer shown in the window (owned by it).
    void setContentViewController(QWidget* viewer);
    QWidget* contentViewController() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_content = nullptr;
};
