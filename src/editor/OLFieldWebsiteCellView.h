#pragma once

#include "editor/OLFieldCellView.h"

class OLLinkButton;
class OLNonEditableSecureTextField;

// The web-address cell: outside editing a link that opens the address (or the masked value),
// while editing the plain field. The masked flag takes effect at the next setIsEditing(), so
// its users set the object value, the masked flag and then the editing flag.
class OLFieldWebsiteCellView : public OLFieldCellView {
    Q_OBJECT
public:
    explicit OLFieldWebsiteCellView(QWidget* parent = nullptr);

    QLineEdit* textField() const { return m_textField; }
    OLNonEditableSecureTextField* secureTextField() const { return m_secureTextField; }
    OLLinkButton* clickableButtonLink() const { return m_link; }

    bool displayedMasked() const { return m_displayedMasked; }
    void setDisplayedMasked(bool masked) { m_displayedMasked = masked; }

    void setIsEditing(bool editing) override;
    void setBackgroundStyle(BackgroundStyle style) override;

    // Opens the value with the user's default handler ("http://" put in front when it has
    // no scheme).
    void clickedURLLink();

protected:
    void fieldValueChanged() override;

private:
    QLineEdit* m_textField;
    OLNonEditableSecureTextField* m_secureTextField;
    OLLinkButton* m_link;
    bool m_displayedMasked = false;
};
