#pragma once

#include "MVAlertAction.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// An alert with a title, a description, an optional warning line and actions. Presented
// over a window it is window-modal and opened without blocking; the chosen action's
// handler runs when the alert closes.
class MVMacAlertController {
public:
    enum Style { Warning = 0, Informational = 1, Critical = 2, Plain = 3 };

    MVMacAlertController(QString title, QString description, int style);
    MVMacAlertController(QString title, QString description, QString warningString, int style);

    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString warningString() const { return m_warning; }
    int style() const { return m_style; }
    void setImage(const QIcon& image) { m_image = image; }
    QIcon image() const { return m_image; }

    void addAction(const MVAlertAction& action) { m_actions.append(action); }
    void addActions(const QList<MVAlertAction>& actions) { m_actions.append(actions); }
    QList<MVAlertAction> actions() const { return m_actions; }

    // Opens the alert over `window` (application-modal without one). The box deletes itself
    // when closed; it is returned for callers that need to find it (null when an answerer
    // is installed).
    QMessageBox* presentAlert(QWidget* window = nullptr) const;

private:
    QString m_title;
    QString m_description;
    QString m_warning;
    int m_style;
    QIcon m_image;
    QList<MVAlertAction> m_actions;
};
