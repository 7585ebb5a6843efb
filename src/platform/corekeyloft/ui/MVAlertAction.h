/*
 * Describes an alert button as a plain value: copies carry the handler along, so an action can
 * outlive the alert it was added to.
 */
#pragma once

#include <QString>

#include <functional>

// One button of an alert and what it does.
class MVAlertAction {
public:
    enum Style { Default = 0, Cancel = 1, Destructive = 2 };

    static MVAlertAction actionWithTitle(const QString& title, int style, std::function<void()> handler = {});

    QString title() const { return m_title; }
    int style() const { return m_style; }
    void run() const;

private:
    QString m_title;
    int m_style = Default;
    std::function<void()> m_handler;
};
