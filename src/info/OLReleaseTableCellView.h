#pragma once

#include <QWidget>

class OLReleaseNote;
class QLabel;
class QPushButton;

// One version in the release notes: the version line, the date, the blog link and the changes.
class OLReleaseTableCellView : public QWidget {
    Q_OBJECT
public:
    OLReleaseTableCellView(const OLReleaseNote& note, QWidget* parent = nullptr);

    QLabel* versionField() const { return m_versionField; }
    QLabel* dateField() const { return m_dateField; }
    QPushButton* blogButton() const { return m_blogButton; }
    QLabel* multilineChangesField() const { return m_multilineChangesField; }

signals:
    void blogButtonClicked();

private:
    QLabel* m_versionField;
    QLabel* m_dateField;
    QPushButton* m_blogButton;
    QLabel* m_multilineChangesField;
};
