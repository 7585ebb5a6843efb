#pragma once

#include <QString>

#include <functional>

// Localises the sample-data SQL: every "###phrase###" becomes the phrase's translation.
// The translation is placed so that it stays data: inside a '...' literal its quotes are
// doubled; elsewhere it becomes a quoted literal of its own. Comments and quoted
// identifiers are copied as they stand. A mark that is never closed is left as it stands.
class DMSampleDataTranslator {
public:
    using Translator = std::function<QString(const QString& phrase)>;

    // Translates with the application's translators (context "KeyloftInitialData").
    static QString translate(const QString& sql);
    static QString translate(const QString& sql, const Translator& translator);

    static QString quotedLiteral(const QString& text);
};
