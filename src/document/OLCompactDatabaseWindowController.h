#pragma once

#include "document/OLSheetController.h"

#include <QVariantMap>

class OLCompactDatabaseWindowController;
class QLabel;
class QPushButton;
class SealbaseManager;

class OLCompactDatabaseDelegate {
public:
    virtual ~OLCompactDatabaseDelegate() = default;
    // Either "beforeSize" and "afterSize" (bytes), or "error" (the reason).
    virtual void didCompleteCompactingWithResult(OLCompactDatabaseWindowController* controller,
                                                 const QVariantMap& result) = 0;
    virtual void endSheetController(OLCompactDatabaseWindowController* controller) { (void)controller; }
};

// The compaction sheet: vacuums the database while it is shown and reports the space saved.
class OLCompactDatabaseWindowController : public OLSheetController {
    Q_OBJECT
public:
    explicit OLCompactDatabaseWindowController(QObject* parent = nullptr);

    QLabel* infoTextField() const { return m_infoTextField; }
    QLabel* moreInfoTextField() const { return m_moreInfoTextField; }
    QPushButton* okButton() const { return m_okButton; }

    OLCompactDatabaseDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLCompactDatabaseDelegate* delegate) { m_delegate = delegate; }
    // The database to compact; the shared manager unless set.
    void setSealbaseManager(SealbaseManager* manager) { m_manager = manager; }

    // Vacuums now, on the calling thread, and reports to the delegate.
    void startCompacting();
    // Shows the outcome of a run (the delegate's answer) and the OK button.
    void showResult(const QVariantMap& result);
    void ok();

    // "Database size has been reduced by x%." for sizes in bytes; a database of no bytes
    // reports 0.00.
    static QString reductionText(qint64 beforeSize, qint64 afterSize);

protected:
    void buildContent(QDialog* sheet) override;

private:
    void resetInterface();

    QLabel* m_infoTextField = nullptr;
    QLabel* m_moreInfoTextField = nullptr;
    QPushButton* m_okButton = nullptr;
    OLCompactDatabaseDelegate* m_delegate = nullptr;
    SealbaseManager* m_manager = nullptr;
};
