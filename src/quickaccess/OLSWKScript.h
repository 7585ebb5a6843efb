#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A typing script (the value of an SWK action field): literal text mixed with field references
// "#[label]", the keys <tab>, <enter> and <space>, and pauses <waitN> (N seconds, a decimal
// number; <wait> alone is 5 seconds). Tokens and labels ignore letter case. Anything else in
// angle brackets, an unclosed reference or a reference to a label the entry lacks is an error
// that the user is shown: a script is typed whole or not at all, never with a token typed as
// text. Field values are inserted as they are, never read as tokens.
class OLSWKScript {
    Q_DECLARE_TR_FUNCTIONS(OLSWKScript)
public:
    struct Step {
        QString text;            // typed now (empty for a pause)
        double pauseSeconds = 0; // a pause before the steps that follow
        bool isPause() const { return text.isEmpty(); }
    };

    // The value a field reference stands for (the field's value or current one-time code),
    // or none when the entry has no field with that label.
    using FieldLookup = std::function<std::optional<QString>(const QString& label)>;

    // Parses and fills `script`. On an error the steps are empty and error() says why.
    static OLSWKScript parse(const QString& script, const FieldLookup& lookup);

    // A script that types `text` as it stands (a field's value).
    static OLSWKScript literal(const QString& text);
    // A script that cannot be typed, with the reason to show.
    static OLSWKScript failed(const QString& error);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Text and pauses in order; neighbouring texts are joined, a pause at the end dropped.
    QList<Step> steps() const { return m_steps; }
    // All text of the script joined (pauses left out).
    QString text() const;
    // The sum of all pauses (also one at the end), rounded to hundredths of a second.
    double totalPauseSeconds() const;

    // A pause's seconds rounded to hundredths, half away from zero ("<wait1.236>" is 1.24 s).
    static double roundedPause(double seconds);
    static constexpr double DefaultPauseSeconds = 5.0;

private:
    QList<Step> m_steps;
    QString m_error;
    double m_totalPause = 0;
};
