#pragma once

#include <QLatin1String>
#include <QStringList>
#include <QWidget>

// A page's control by its object name in the page's .ui file.
template <typename T = QWidget>
T* part(const QWidget& page, const char* name) {
    return page.findChild<T*>(QLatin1String(name));
}

// Two payload strings shaped like the encryption's halves; the pages treat them as opaque text.
inline const QStringList TestHalves{QStringLiteral("keyloft://q?v=1&s=c2FsdA"), QStringLiteral("keyloft://r?t=dGFn")};
