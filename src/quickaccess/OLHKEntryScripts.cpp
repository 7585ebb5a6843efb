/*
 * Builds the script to type for an entry and resolves the field references in it. defaultAction()
 * tries the entry's own fill script first and falls back to defaultScript(); both are parsed with
 * the lookup from lookupForFields(), which finds a field by the name of its type.
 */
#include "quickaccess/OLHKEntryScripts.h"

QString OLHKEntryScripts::twoStepCodeLabel() {
    return tr("2-Step Code");
}

QString OLHKEntryScripts::usableValue(const DMField& field) {
    if (field.isTOTP())
        return field.currentTOTPCode().value_or(QString());
    return field.value();
}

OLSWKScript::FieldLookup OLHKEntryScripts::lookupForFields(const QList<DMFieldPtr>& fields) {
    // The list is captured by value, so the lookup stays usable after the caller's list is gone.
    return [fields](const QString& wanted) -> std::optional<QString> {
        const QString totp = QStringLiteral("totp");
        const QString twoStep = twoStepCodeLabel();
        const auto names = [&](const QString& label) {
            QStringList all{label};
            // "TOTP" gives the names "TOTP" and the two-step label. Both the wanted label and the
            // field's own are expanded this way, so either spelling finds the other.
            if (label.compare(totp, Qt::CaseInsensitive) == 0)
                all << twoStep;
            else if (label.compare(twoStep, Qt::CaseInsensitive) == 0)
                all << totp;
            return all;
        };
        const QStringList wantedNames = names(wanted);
        for (const DMFieldPtr& field : fields) {
            if (!field || !field->type())
                continue;
            for (const QString& name : names(field->type()->name()))
                if (wantedNames.contains(name, Qt::CaseInsensitive)) {
                    // The first matching field decides: without a current code the lookup fails
                    // here, and later fields of that name are not tried.
                    if (field->isTOTP() && !field->currentTOTPCode())
                        return std::nullopt;
                    return usableValue(*field);
                }
        }
        return std::nullopt;
    };
}

DMFieldPtr OLHKEntryScripts::fillScriptField(const QList<DMFieldPtr>& fields) {
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        if (*it && (*it)->isSWKAction())
            return *it;
    return {};
}

QString OLHKEntryScripts::defaultScript(const QList<DMFieldPtr>& fields) {
    QString userLabel;
    QString passwordLabel;
    const QString username = tr("username").toLower();
    const QString login = tr("login").toLower();
    for (const DMFieldPtr& field : fields) {
        if (!field || !field->type())
            continue;
        const QString name = field->type()->name();
        if (passwordLabel.isEmpty() && (field->isPassword() || field->isPIN()))
            passwordLabel = name;
        const QString lower = name.toLower();
        if (userLabel.isEmpty() &&
            (field->isEmail() || (field->mode() == DMModePlainText && (lower == username || lower == login))))
            userLabel = name;
    }
    if (userLabel.isEmpty() || passwordLabel.isEmpty())
        return {};
    // The script holds labels, not values: "Username" and "Password" become references to
    // "username" and "password", which parse() resolves later. Lower case does no harm, as the
    // lookup ignores case.
    return QStringLiteral("#[%1]<tab>#[%2]<enter>").arg(userLabel.toLower(), passwordLabel.toLower());
}

OLSWKScript OLHKEntryScripts::defaultAction(const QList<DMFieldPtr>& fields) {
    const OLSWKScript::FieldLookup lookup = lookupForFields(fields);
    if (const DMFieldPtr field = fillScriptField(fields); field && !field->value().trimmed().isEmpty()) {
        OLSWKScript script = OLSWKScript::parse(field->value(), lookup);
        // A script with an error is returned so that its message can be shown; a valid one that
        // yields no text goes on to the built-in sequence.
        if (!script.isValid() || !script.text().isEmpty())
            return script;
    }
    const QString builtIn = defaultScript(fields);
    if (builtIn.isEmpty())
        return OLSWKScript::failed(tr("This entry has no fill script and no user name and password to type."));
    return OLSWKScript::parse(builtIn, lookup);
}
