/*
 * Builds a button's title, style and handler as one value; running it without a handler does
 * nothing.
 */
#include "platform/corekeyloft/ui/MVAlertAction.h"

MVAlertAction MVAlertAction::actionWithTitle(const QString& title, int style, std::function<void()> handler) {
    MVAlertAction action;
    action.m_title = title;
    action.m_style = style;
    action.m_handler = std::move(handler);
    return action;
}

void MVAlertAction::run() const {
    if (m_handler)
        m_handler();
}
