/*
 * Turns a completion type and the typed text into rows and hands them to a callback. Password
 * types get their weakness warnings at once, but with the breach check on these wait for the
 * checker's answer, whose row goes first. Other types are answered before the call returns, from
 * the values of fields of the same type. A data model failure is logged and the rows are made from
 * what was read until then.
 */
#include "editor/MVAutoCompleteSuggestionLoader.h"

#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "editor/MVPwnedPasswordChecker.h"
#include "editor/OLAutoCompleteRows.h"

MVAutoCompleteSuggestionLoader::MVAutoCompleteSuggestionLoader(QObject* parent)
    : QObject(parent), m_checker(new MVPwnedPasswordChecker(this)) {}

MVAutoCompleteSuggestionLoader::~MVAutoCompleteSuggestionLoader() = default;

void MVAutoCompleteSuggestionLoader::loadDataForCompleteType(int completeType, const DMField& field,
                                                             const QString& text,
                                                             std::function<void(MVCompletionResults)> completion) {
    // loadPasswordRows counts the request itself, so this branch returns before the increment
    // below; otherwise one request would count twice.
    if (completeType == OLAutoCompleteRows::Password || completeType == OLAutoCompleteRows::PasswordReview) {
        loadPasswordRows(text, std::move(completion));
        return;
    }
    ++m_requestCount;
    MVCompletionResults rows;
    // The type is tested before it is dereferenced below. When a condition fails, the callback
    // still runs, with no rows.
    if (!text.isEmpty() && field.type() && field.supportsAutoComplete()) {
        QStringList values;
        try {
            // The edited field is left out by its key, so it does not suggest its own value. A
            // field with an empty key cannot be told apart this way, so no field is left out.
            for (const DMFieldPtr& other : DMField::fieldsForType(*field.type()))
                if (other->key() != field.key() || field.key().isEmpty())
                    values << other->value();
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Reading the values to complete from failed:" << error.what();
        }
        for (const QString& value : OLAutoCompleteRows::standardSuggestions(values, text)) {
            MVCompletionResult row;
            row.value = value;
            rows << row;
        }
    }
    completion(rows);
}

MVCompletionResults MVAutoCompleteSuggestionLoader::fillTemplateRows() {
    QStringList names;
    try {
        for (const DMTypePtr& type : DMType::getTypes())
            names << type->name();
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Reading the labels failed:" << error.what();
    }
    MVCompletionResults rows;
    for (const OLAutoCompleteRows::FillTemplate& fill : OLAutoCompleteRows::fillTemplates(names)) {
        MVCompletionResult row;
        row.type = MVCompletionResult::Template;
        row.value = fill.title;
        row.script = fill.script;
        rows << row;
    }
    return rows;
}

void MVAutoCompleteSuggestionLoader::loadPasswordRows(const QString& password,
                                                      std::function<void(MVCompletionResults)> completion) {
    ++m_requestCount;
    MVCompletionResults warnings;
    for (const QString& warning : OLAutoCompleteRows::weaknessWarnings(password)) {
        MVCompletionResult row;
        row.value = warning;
        warnings.append(row);
    }
    if (!m_showPwnedWarnings) {
        completion(warnings);
        return;
    }
    // The answer comes after this function has returned, so the lambda keeps its own copy of the
    // warnings and owns the callback. The checker is a child of the loader, so the callback is not
    // run once the loader is gone.
    m_checker->check(password, [warnings, completion = std::move(completion)](MVPwnedPasswordChecker::Result result) {
        MVCompletionResults rows;
        switch (result.status) {
        case MVPwnedPasswordChecker::Result::Breached:
            rows.append(OLAutoCompleteRows::breachedRow(result.count));
            break;
        case MVPwnedPasswordChecker::Result::NotBreached:
            rows.append(OLAutoCompleteRows::notBreachedRow());
            break;
        case MVPwnedPasswordChecker::Result::Unreachable:
            rows.append(OLAutoCompleteRows::unreachableRow());
            break;
        case MVPwnedPasswordChecker::Result::BadAnswer:
            rows.append(OLAutoCompleteRows::badAnswerRow());
            break;
        }
        // The warnings follow the check's row: a breached password with two warnings gives three
        // rows.
        rows.append(warnings);
        completion(rows);
    });
}
