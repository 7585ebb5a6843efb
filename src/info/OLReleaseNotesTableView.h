#pragma once

#include <QTableWidget>

// The release notes' table: Ctrl+W and Escape close its window.
class OLReleaseNotesTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit OLReleaseNotesTableView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
