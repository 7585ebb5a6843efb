#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of the document's helpers (its sheets, screens, sync runs and accounts, start-up and
// package) stay in the document's own translation context, "OLDocument". A file takes the helper
// with `using OLDocumentTexts::tr;`.
namespace OLDocumentTexts {
inline QString tr(const char* text) {
    return QCoreApplication::translate("OLDocument", text);
}
} // namespace OLDocumentTexts
