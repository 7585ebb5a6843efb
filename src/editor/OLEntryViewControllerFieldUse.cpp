// Using a field without editing it: copying its value, opening it, and showing or hiding it.
#include "editor/OLEntryViewController.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"

namespace {
QString fieldLabelName(const DMField& field) {
    return field.type() ? field.type()->name() : QString();
}

// The address a field opens, or an invalid one for a field that opens nothing.
QUrl urlForField(const DMField& field) {
    if (field.isURL())
        return OLFieldCellRules::urlForValue(field.value());
    if (field.isEmail())
        return QUrl(QStringLiteral("mailto:%1").arg(field.value()));
    if (field.isPhone())
        return QUrl(QStringLiteral("tel://%1").arg(QString(field.value()).remove(QLatin1Char(' '))));
    return {};
}

// Carries the table's copy command to the editor's copyField. With no clicked row, commandField
// picks the selected field. The plain pointer back relies on the editor owning this object through
// m_fieldsResponder.
class FieldsCopyResponder final : public OLTableViewResponder {
public:
    explicit FieldsCopyResponder(OLEntryViewController* editor) : m_editor(editor) {}
    Commands implementedCommands() const override { return CopyCommand; }
    void tableViewCopy(OLTableView* table, QObject*) override { m_editor->copyField(table->clickedRow()); }

private:
    OLEntryViewController* m_editor;
};
} // namespace

void OLEntryViewController::installFieldsCopyResponder() {
    m_fieldsResponder = std::make_unique<FieldsCopyResponder>(this);
    m_fieldsView->setResponder(m_fieldsResponder.get());
}

// Returns true only when text was put on the board. A board set in m_eraseboard takes the place of
// the shared one.
bool OLEntryViewController::copyField(int clickedRow) {
    const DMFieldPtr field = m_entry ? commandField(clickedRow, nullptr) : DMFieldPtr();
    if (!field || field->value().isEmpty())
        return false;
    QString text = field->value();
    // Outside edit mode a TOTP field copies its current code, not the stored value behind it; in
    // edit mode the stored value is copied as it is. Without a current code nothing is copied.
    if (field->isTOTP() && !m_editing) {
        const std::optional<QString> code = field->currentTOTPCode();
        if (!code)
            return false;
        text = *code;
    }
    (m_eraseboard ? *m_eraseboard : MVEraseboard::sharedEraseboard()).setString(text);
    return true;
}

// Each stage can stop the launch: no field or a blank one, a kind that has no address, text that
// makes no valid address, then a scheme the handler won't open.
void OLEntryViewController::launchField(int clickedRow) {
    const DMFieldPtr field = m_entry ? commandField(clickedRow, nullptr) : DMFieldPtr();
    if (!field || field->isBlank())
        return;
    if (!field->isURL() && !field->isEmail() && !field->isPhone()) {
        qCInfo(lcEditor) << "No URL launch behavior available for selected field";
        return;
    }
    const QUrl url = urlForField(*field);
    if (!url.isValid())
        return;
    // The handler opens only web and mail addresses: a phone number's tel address is refused.
    if (!MVBundledURLHandler::isOpenableURL(url)) {
        // Only the scheme is logged, which keeps the field's value out of the log.
        qCInfo(lcEditor) << "The field's address is not opened:" << url.scheme();
        return;
    }
    (m_urlHandler ? *m_urlHandler : MVBundledURLHandler::sharedHandler()).openURL(url);
}

// A field's own override wins; without one, its mask setting counts only while
// m_showProtectedFields is off. With that flag on a masked field is shown, yet an override of true
// still hides it.
bool OLEntryViewController::isShownMasked(const DMField* field) const {
    if (!field)
        return false;
    return m_maskingOverrides.value(field, field->isMasked() && !m_showProtectedFields);
}

void OLEntryViewController::toggleMasking(int clickedRow) {
    int index = -1;
    const DMFieldPtr field = m_entry ? commandField(clickedRow, &index) : DMFieldPtr();
    if (!field || index < 0)
        return;
    // Reverses what is on screen, not the field's own setting, so a masked field already revealed
    // by m_showProtectedFields is masked by the first toggle.
    const bool masked = !isShownMasked(field.data());
    // Stored before updateMaskingSummary runs, because that reads the overrides through
    // isShownMasked.
    m_maskingOverrides.insert(field.data(), masked);
    field->setDisplayedMasked(masked);
    reloadFieldsKeepingSelection();
    updateMaskingSummary();
}

// Brings both flags in line with the fields. With one masked field and the flags off, showing that
// field leaves anyMasked false, so both turn on and the menu offers Hide All Masked Fields. The
// caller must have made sure of an entry.
void OLEntryViewController::updateMaskingSummary() {
    bool anyMasked = false;
    for (const DMFieldPtr& field : m_entry->fields())
        anyMasked = anyMasked || isShownMasked(field.data());
    // Stored without announcing it: the fields keep their own state.
    if (anyMasked && m_showProtectedFields) {
        m_showProtectedFields = false;
        m_allFieldsUnmasked = false;
    } else if (!anyMasked && !m_showProtectedFields) {
        m_showProtectedFields = true;
        m_allFieldsUnmasked = true;
    }
}

// Unlike updateMaskingSummary, this goes through setShowProtectedFields. The second flag is copied
// afterwards, so it takes the new value.
void OLEntryViewController::toggleAllMaskedFields() {
    setShowProtectedFields(!m_showProtectedFields);
    m_allFieldsUnmasked = m_showProtectedFields;
}

// Answers for one action without changing anything. Off the fields tab target is null, which
// switches off the items that test it. An empty title leaves the wording to the caller, and an
// unmatched action gets the defaults of MenuItemValidation.
OLEntryViewController::MenuItemValidation OLEntryViewController::validateMenuItem(const QString& action,
                                                                                  int clickedRow) const {
    MenuItemValidation result;
    const DMFieldPtr target = m_entry && selectedTabIndex() == 0 ? commandField(clickedRow, nullptr) : DMFieldPtr();
    if (action == QLatin1String("toggleAllMaskedFields")) {
        if (m_entry)
            result.title = m_showProtectedFields ? tr("Hide All Masked Fields") : tr("Show All Masked Fields");
        result.enabled = bool(m_entry);
    } else if (action == QLatin1String("toggleMasking")) {
        if (target) {
            // Title and image stand for what choosing the item would do: a masked field gets
            // "Show" and UnmaskedEye.
            const bool masked = isShownMasked(target.data());
            result.title = (masked ? tr("Show %1") : tr("Hide %1")).arg(fieldLabelName(*target));
            result.image = masked ? QStringLiteral("UnmaskedEye") : QStringLiteral("MaskedEye");
        }
        result.enabled = target && !target->value().isEmpty() && !m_editing;
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("launchField")) {
        if (target)
            result.title = target->isEmail()   ? tr("Compose Email")
                           : target->isPhone() ? tr("Dial Number")
                                               : tr("Open %1").arg(fieldLabelName(*target));
        // Only what the address handler opens: tel addresses are refused, so Dial Number stays off.
        result.enabled =
            !m_editing && target && !target->isBlank() && MVBundledURLHandler::isOpenableURL(urlForField(*target));
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("showEntryInfoWindow")) {
        result.enabled = bool(m_entry);
    } else if (action == QLatin1String("addFieldOrAttachment")) {
        result.title = addFieldOrAttachmentTitle();
        result.enabled = m_editing;
    } else if (action == QLatin1String("removeFieldOrAttachments")) {
        result.title = removeFieldOrAttachmentsTitle();
        result.enabled = canRemoveFieldOrAttachments();
    } else if (action == QLatin1String("addRandomField") || action == QLatin1String("addFieldOfType") ||
               action == QLatin1String("addNewLabel") || action == QLatin1String("attemptedToPasteOnAttachmentsTab")) {
        result.enabled = true;
    } else if (action == QLatin1String("insertRandomValue")) {
        result.enabled = m_editing;
        result.hidden = !m_editing;
    } else if (action == QLatin1String("rightClickDeleteField")) {
        if (target)
            result.title = tr("Delete %1").arg(fieldLabelName(*target));
        result.enabled = m_editing;
        result.hidden = !m_editing;
    } else if (action == QLatin1String("showQuickLook")) {
        if (target)
            result.title = tr("Magnify %1").arg(fieldLabelName(*target));
        // target is non-null only with an entry, so testing it first guards m_entry->type().
        result.enabled =
            target && m_entry->type() != DMEntry::EntryTypeNote && !target->isNote() && !target->value().isEmpty();
    } else if (action == QLatin1String("reviewPassword")) {
        // Edit mode isn't tested here: a password can be reviewed while viewing and while editing.
        result.enabled = target && !target->value().isEmpty() && target->isPassword();
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("changeTypeByPopupButton")) {
        result.enabled = m_editing;
    } else if (action == QLatin1String("copyAttachments") || action == QLatin1String("showAttachments") ||
               action == QLatin1String("exportAttachments")) {
        // These look at the attachments themselves, whichever tab is selected. Removing them,
        // below, needs edit mode as well.
        result.enabled = !attachmentsTab()->attachmentSet().isEmpty();
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("removeAttachments")) {
        result.enabled = m_editing && !attachmentsTab()->attachmentSet().isEmpty();
        result.hidden = !result.enabled;
    }
    return result;
}
