/*
 * Pure decisions about a field's value cell: its kind, the parts that show, the text its row is
 * measured on and the address it opens. No state is kept between calls.
 */
#include "editor/OLFieldCellRules.h"

#include "platform/datamodel/DMField.h"

QString OLFieldCellRules::valueCellIdentifier(const DMField& field) {
    if (field.isTOTP())
        return kTOTPCellViewIdentifier;
    if (field.isURL())
        return kWebsiteCellViewIdentifier;
    return kValueCellViewIdentifier;
}

bool OLFieldCellRules::showsOnManyLines(const DMField& field) {
    if (field.isTOTP() || field.isURL())
        return false;
    return field.isNote() || field.value().contains(QLatin1Char('\n'));
}

OLFieldCellVisibility OLFieldCellRules::valueCell(bool displayedMasked, bool editing) {
    OLFieldCellVisibility v;
    v.plainEditable = editing;
    // Plain and secure are complements, so exactly one of them shows; a masked value turns plain
    // as soon as editing starts.
    v.secureVisible = displayedMasked && !editing;
    v.plainVisible = !v.secureVisible;
    return v;
}

OLFieldCellVisibility OLFieldCellRules::websiteCell(bool displayedMasked, bool editing) {
    OLFieldCellVisibility v;
    v.plainEditable = editing;
    v.plainVisible = editing;
    v.secureVisible = !editing && displayedMasked;
    v.linkVisible = !editing && !displayedMasked;
    return v;
}

QString OLFieldCellRules::displayedTextForHeight(const DMField& field, bool editing, const QDateTime& now) {
    if (field.isTOTP() && !editing)
        return field.totpCodeAt(now).value_or(QString());
    return field.value();
}

QUrl OLFieldCellRules::urlForValue(const QString& value) {
    const QUrl url(value, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("http://%1").arg(value));
}
