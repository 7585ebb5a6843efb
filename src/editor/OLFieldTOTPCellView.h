#pragma once

#include "editor/MVTOTPProgressDelegate.h"
#include "editor/OLFieldCellView.h"

class MVStringDisplayFormatter;
class MVTOTPProgressView;
class OLNonEditableSecureTextField;

// The one-time-password cell: outside editing the code of the current period with its
// countdown ("Invalid Key" when the secret gives no code); while editing the secret in the
// plain field, and the code is not refreshed.
class OLFieldTOTPCellView : public OLFieldCellView, public MVTOTPProgressDelegate {
    Q_OBJECT
public:
    explicit OLFieldTOTPCellView(QWidget* parent = nullptr);
    ~OLFieldTOTPCellView() override;

    QLineEdit* textField() const { return m_textField; } // the secret, while editing
    QLineEdit* TOTPField() const { return m_codeField; }
    OLNonEditableSecureTextField* secureTextField() const { return m_secureTextField; }
    MVTOTPProgressView* progressView() const { return m_progressView; }

    // Kept for the cell's users; the cell shows the code either way.
    bool displayedMasked() const { return m_displayedMasked; }
    void setDisplayedMasked(bool masked) { m_displayedMasked = masked; }
    bool forMagnifyDisplay() const { return m_forMagnifyDisplay; }
    void setForMagnifyDisplay(bool on) { m_forMagnifyDisplay = on; }
    // The code's display formatter; not owned, may be null.
    void setFormatter(const MVStringDisplayFormatter* formatter) { m_formatter = formatter; }

    void setObjectValue(const DMFieldPtr& field) override;
    void setIsEditing(bool editing) override;
    void setBackgroundStyle(BackgroundStyle style) override;

    void progressCompleted() override;
    void progressNearingCompletion() override;

private:
    void showCurrentCode();

    QLineEdit* m_textField;
    QLineEdit* m_codeField;
    OLNonEditableSecureTextField* m_secureTextField;
    MVTOTPProgressView* m_progressView;
    const MVStringDisplayFormatter* m_formatter = nullptr;
    bool m_displayedMasked = false;
    bool m_forMagnifyDisplay = false;
};
