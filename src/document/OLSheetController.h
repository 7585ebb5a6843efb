#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

// A sheet of the document: a window-modal dialog made on first use, begun over the main
// window without blocking and ended with a return code. The main window owns the dialog once
// it was begun (the lock takes its sheets off); the controller deletes one it still has.
class OLSheetController : public QObject {
    Q_OBJECT
public:
    explicit OLSheetController(QString objectName, QObject* parent = nullptr);
    ~OLSheetController() override;

    QDialog* window();
    bool isWindowLoaded() const { return m_sheet != nullptr; }
    bool isSheetVisible() const { return m_sheet && m_sheet->isVisible(); }

    // Begins the sheet over the window of `parent` (application-modal without one).
    void beginSheet(QWidget* parent);
    // Ends a shown sheet; `sheetEnded` follows.
    void endSheet(int returnCode = 1);

signals:
    void sheetEnded(int returnCode);

protected:
    // Fills the new dialog.
    virtual void buildContent(QDialog* sheet) = 0;
    // A widget filling `sheet`, for a form to be set up on.
    static QWidget* addContentWidget(QDialog* sheet);

private:
    QString m_name;
    QPointer<QDialog> m_sheet;
};
