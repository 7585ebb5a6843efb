#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

class DMField;

// Cell identifiers of the fields table, shared with the owners of the table's cells.
inline const QString kLabelCellViewIdentifier = QStringLiteral("kLabelCellViewIdentifier");
inline const QString kValueCellViewIdentifier = QStringLiteral("kValueCellViewIdentifier");
inline const QString kWebsiteCellViewIdentifier = QStringLiteral("kWebsiteCellViewIdentifier");
inline const QString kTOTPCellViewIdentifier = QStringLiteral("kTOTPCellViewIdentifier");

// Which parts of a value cell show, for a masked flag and the editing state.
struct OLFieldCellVisibility {
    bool plainVisible = true;
    bool plainEditable = false;
    bool secureVisible = false;
    bool linkVisible = false;
    bool operator==(const OLFieldCellVisibility&) const = default;
};

// The rules of the fields table's cells, free of widgets.
class OLFieldCellRules {
public:
    // The value column's cell for a field: by the field's own predicates, never by the label's
    // mode name: one-time password first, then web address, else the plain value cell.
    static QString valueCellIdentifier(const DMField& field);
    // Whether a plain value cell shows the value on as many lines as it has: notes, and any
    // other value with a line break (web addresses and one-time passwords have their own cells).
    // Every other value shows on one line, cut at the end when too long.
    static bool showsOnManyLines(const DMField& field);

    // A plain value cell: masked values show masked only outside editing.
    static OLFieldCellVisibility valueCell(bool displayedMasked, bool editing);
    // A web-address cell: the link outside editing when unmasked, the masked field when masked,
    // only the plain editable field while editing.
    static OLFieldCellVisibility websiteCell(bool displayedMasked, bool editing);

    // The text a row is measured on: a one-time-password field outside editing shows its code
    // at `now` (empty when the secret gives none); every other field its value.
    static QString displayedTextForHeight(const DMField& field, bool editing, const QDateTime& now);

    // A masked value as drawn: one bullet per character.
    static QString maskedText(const QString& value) { return QString(value.size(), QChar(0x2022)); }

    // The address a web-address value opens: as given when it has a scheme, else "http://" + value.
    static QUrl urlForValue(const QString& value);
};
