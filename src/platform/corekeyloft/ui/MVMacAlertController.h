#pragma once

#include "platform/corekeyloft/ui/MVAlertAction.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class Error;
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

    // An alert with a Help button that opens the address of `key` (through the shared
    // OLAlertHelpDelegate, whose key is set now). An empty key gives a Help button that only
    // logs that the key is missing.
    static MVMacAlertController alertWithHelpURLKey(const QString& key, QString title = {}, QString description = {},
                                                    int style = Warning);
    // The alert for `error` (its description as the title, its failure reason, or nothing, as
    // the text) with the Help button of `key`.
    static MVMacAlertController alertWithErrorWithHelpURLKey(const Error& error, const QString& key);

    bool showsHelp() const { return m_showsHelp; }
    void setShowsHelp(bool on) { m_showsHelp = on; }
    QString helpURLKey() const { return m_helpURLKey; }
    // The Help button's click: the shared help delegate opens the key's address.
    bool clickHelp() const;

    // A "Do not show this message again" check box; its state is read by the action handlers
    // (and set by answerers in tests) through suppressionState().
    void setShowsSuppressionButton(bool on) { m_showsSuppression = on; }
    bool showsSuppressionButton() const { return m_showsSuppression; }
    std::shared_ptr<bool> suppressionState() const { return m_suppressed; }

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
    bool m_showsHelp = false;
    QString m_helpURLKey;
    bool m_showsSuppression = false;
    std::shared_ptr<bool> m_suppressed = std::make_shared<bool>(false);
};
