/*
 * Turns a typing script into a list of text and pause steps in one pass from left to right. parse
 * collects the steps in a local list and hands them to the result only at the end, so an error on
 * the way leaves the result without steps. Neighbouring texts and neighbouring pauses are merged
 * as they are added, which means the two kinds alternate in the finished list.
 */
#include "quickaccess/OLSWKScript.h"

#include <QRegularExpression>

#include <cmath>

double OLSWKScript::roundedPause(double seconds) {
    return std::round(seconds * 100.0) / 100.0;
}

OLSWKScript OLSWKScript::literal(const QString& text) {
    OLSWKScript script;
    if (!text.isEmpty())
        script.m_steps.append({text, 0});
    return script;
}

OLSWKScript OLSWKScript::failed(const QString& error) {
    OLSWKScript script;
    script.m_error = error;
    return script;
}

QString OLSWKScript::text() const {
    QString all;
    for (const Step& step : m_steps)
        all += step.text;
    return all;
}

double OLSWKScript::totalPauseSeconds() const {
    // The exact sum is rounded once, here. Two separate pauses of 0.004 s each become 0 in the
    // steps, but their total of 0.008 gives 0.01.
    return roundedPause(m_totalPause);
}

OLSWKScript OLSWKScript::parse(const QString& script, const FieldLookup& lookup) {
    static const QRegularExpression wait(QStringLiteral("^wait(\\d*\\.?\\d*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    OLSWKScript result;
    QList<Step> steps;
    // An empty text must not become a step, because Step::isPause tells a pause by its empty text.
    // So "<wait1>#[x]<wait2>" with an empty field value gives a single pause of 3 seconds.
    const auto appendText = [&steps](const QString& text) {
        if (text.isEmpty())
            return;
        if (!steps.isEmpty() && !steps.last().isPause())
            steps.last().text += text;
        else
            steps.append({text, 0});
    };
    const auto fail = [&result](const QString& message) {
        result.m_error = message;
        return result;
    };

    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script.at(i);
        if (c == u'#' && i + 1 < script.size() && script.at(i + 1) == u'[') {
            // The label ends at the first "]", so a label cannot contain one: "#[a]b]" looks up
            // "a" and then types "b]".
            const qsizetype close = script.indexOf(u']', i + 2);
            if (close < 0)
                return fail(tr("The reference \"%1\" has no closing \"]\".").arg(script.mid(i)));
            const QString label = script.mid(i + 2, close - i - 2);
            // Without a lookup function a reference counts as not found and the script fails. A
            // field that exists but is empty is no error.
            const std::optional<QString> value = lookup ? lookup(label) : std::nullopt;
            if (!value)
                return fail(tr("This entry has no field labelled \"%1\".").arg(label));
            appendText(*value);
            i = close + 1;
            continue;
        }
        if (c == u'<') {
            const qsizetype close = script.indexOf(u'>', i + 1);
            const QString name = close < 0 ? QString() : script.mid(i + 1, close - i - 1);
            // "a < b" and "<" alone are text; a word in angle brackets is a token.
            static const QRegularExpression tokenShape(QStringLiteral("^[A-Za-z][^<>\\s]*$"));
            // Only the "<" is consumed here, so a token further on is still found. In "a < b
            // <tab>" the first "<" pairs with the final ">", the name " b <tab" has the wrong
            // shape, and the scan goes on and reads <tab> later.
            if (close < 0 || !tokenShape.match(name).hasMatch()) {
                appendText(QString(c));
                ++i;
                continue;
            }
            const QString lower = name.toLower();
            if (lower == QLatin1String("tab"))
                appendText(QStringLiteral("\t"));
            else if (lower == QLatin1String("enter"))
                appendText(QStringLiteral("\r"));
            else if (lower == QLatin1String("space"))
                appendText(QStringLiteral(" "));
            else if (const QRegularExpressionMatch match = wait.match(name); match.hasMatch()) {
                // The pattern lets "2", ".5", "2." and a lone "." through as well as nothing;
                // nothing means the default pause, and the lone "." is refused below.
                const QString number = match.captured(1);
                bool ok = true;
                const double seconds = number.isEmpty() ? DefaultPauseSeconds : number.toDouble(&ok);
                if (!ok || number == QLatin1String("."))
                    return fail(tr("The pause \"<%1>\" has no valid number of seconds.").arg(name));
                result.m_totalPause += seconds;
                if (!steps.isEmpty() && steps.last().isPause())
                    steps.last().pauseSeconds += seconds;
                else
                    steps.append({QString(), seconds});
            } else {
                return fail(tr("\"<%1>\" is not a known key. Use <tab>, <enter>, <space> or <waitN>.").arg(name));
            }
            i = close + 1;
            continue;
        }
        appendText(QString(c));
        ++i;
    }
    // The pause at the end leaves the steps but stays in the total: "a<wait2>" gives one text step
    // and a total of 2 seconds.
    while (!steps.isEmpty() && steps.last().isPause())
        steps.removeLast();
    // Each pause waits its own time rounded to hundredths; the total sums the exact values.
    for (Step& step : steps)
        if (step.isPause())
            step.pauseSeconds = roundedPause(step.pauseSeconds);
    result.m_steps = steps;
    return result;
}
