#pragma once

#include "editor/MVCompletionResult.h"

#include <QSize>
#include <QStringList>

// The widget-free rules of the completion pop-up's password list: which rows it shows for the
// loader's answer, which of them are group titles, and how large the pop-up is.
class OLAutoCompleteRows {
public:
    // Completion types: what is asked of the loader and which list the pop-up shows.
    enum CompleteType { Standard = 1, HelperAgentAction = 2, Password = 3, PasswordReview = 4 };

    static constexpr int RowHeight = 22;
    static constexpr int MaximumWidth = 600;
    static constexpr int PasswordStartWidth = 120;

    // The rows handed to the list after the display step for a password type: the answer,
    // with "No weakness warnings" added when no warning stands in it. `breachRow` tells that the
    // breach check is part of the answer (asked for, or its row stands first).
    static MVCompletionResults displayedPasswordRows(const MVCompletionResults& answer, bool breachCheckOn,
                                                     bool breachRow, int* rowCount);
    // The password list of the pop-up for the rows of the display step.
    static MVCompletionResults passwordList(const MVCompletionResults& rows, int completeType, bool breachCheckOn);
    // Group titles stand at 0 and, with the breach check on, at 2.
    static bool isGroupRow(int row, bool breachCheckOn);
    // The pop-up's size for `rowCount` rows whose widest text is `widestText` points wide.
    static QSize windowSize(int completeType, int rowCount, int widestText);

    // The nine fill templates of the helper-agent list, for the label names that exist now:
    // each label's name in the user's language when such a label exists, else in English,
    // lower-cased.
    struct FillTemplate {
        QString title;
        QString script;
    };
    static QList<FillTemplate> fillTemplates(const QStringList& labelNames);
    // Suggestions for `text` from the values that fields of one label hold: those that begin
    // with it (ignoring case) and are longer, the most used first, then alphabetically.
    static QStringList standardSuggestions(const QStringList& values, const QString& text, int limit = 8);

    // The weakness warnings of a password, in the order they are shown.
    static QStringList weaknessWarnings(const QString& password);
    // The row that reports a breach check; `count` is the times the password was seen.
    static MVCompletionResult breachedRow(qint64 count);
    static MVCompletionResult notBreachedRow();
    static MVCompletionResult unreachableRow();
    static MVCompletionResult badAnswerRow();
    // The image of a row type (3, 4, 5), none for others.
    static QString imageNameForType(int type);
};
