#pragma once

#include <QPointer>
#include <QPushButton>

#include <functional>

// A full-width button of OLAlertViewController. Its click goes to the alert, which runs the
// caller's action on `actualTarget` and closes the alert when `shouldDismissWindow` is set.
class OLAlertButton : public QPushButton {
    Q_OBJECT
public:
    explicit OLAlertButton(const QString& title, QWidget* parent = nullptr);

    QObject* actualTarget() const { return m_actualTarget; }
    void setActualTarget(QObject* target) { m_actualTarget = target; }
    const std::function<void()>& actualAction() const { return m_actualAction; }
    void setActualAction(std::function<void()> action) { m_actualAction = std::move(action); }
    bool shouldDismissWindow() const { return m_shouldDismissWindow; }
    void setShouldDismissWindow(bool on) { m_shouldDismissWindow = on; }
    bool isEmphasized() const { return m_emphasized; }
    // The first button: blue with a white title, answering Return.
    void setEmphasized(bool on);

private:
    QPointer<QObject> m_actualTarget;
    std::function<void()> m_actualAction;
    bool m_shouldDismissWindow = true;
    bool m_emphasized = false;
};
