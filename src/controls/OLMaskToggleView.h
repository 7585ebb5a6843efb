#pragma once

#include <QWidget>

class OLHoverButton;
class OLInsetSecureTextField;
class OLMaskToggleViewDelegate;
class QLineEdit;

// A password field with a show/hide button: a masked and a plain field in the same place,
// one shown at a time. Toggling moves the text, the caret or selection and the focus to the
// other field.
class OLMaskToggleView : public QWidget {
    Q_OBJECT
public:
    explicit OLMaskToggleView(QWidget* parent = nullptr);

    OLInsetSecureTextField* securePasswordField() const { return m_securePasswordField; }
    QLineEdit* plaintextPasswordField() const { return m_plaintextPasswordField; }
    OLHoverButton* maskButton() const { return m_maskButton; }
    QWidget* contentView() const { return m_contentView; }

    // The field shown now: the masked one unless it is hidden.
    QLineEdit* activeTextField() const;

    // Not owned; it must outlive the view or be cleared.
    OLMaskToggleViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLMaskToggleViewDelegate* delegate) { m_delegate = delegate; }

    QString placeholderString() const { return m_placeholderString; }
    // The string is a key of the application's translations; a key without one is shown as is.
    void setPlaceholderString(const QString& key);

public slots:
    void toggleMasking(QObject* sender = nullptr);
    void returnKeyPressed(QObject* sender = nullptr);

private:
    void buildContent();

    OLInsetSecureTextField* m_securePasswordField;
    QLineEdit* m_plaintextPasswordField;
    OLHoverButton* m_maskButton;
    QWidget* m_contentView;
    OLMaskToggleViewDelegate* m_delegate = nullptr;
    QString m_placeholderString;
};
