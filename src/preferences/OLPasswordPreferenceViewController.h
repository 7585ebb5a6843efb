#pragma once

#include "preferences/OLPreferenceViewController.h"

class QCheckBox;
class UserDefaults;

// The Passwords pane: the password breach check, its help and the desktop's own settings.
class OLPasswordPreferenceViewController : public OLPreferenceViewController {
    Q_OBJECT
public:
    explicit OLPasswordPreferenceViewController(QWidget* parent = nullptr, UserDefaults* defaults = nullptr);

    QCheckBox* enablePwnedReviewCheckbox() const { return m_enablePwnedReviewCheckbox; }

    void togglePasswordReview();
    void learnMorePwned();
    void showSystemSettings();

private:
    QCheckBox* m_enablePwnedReviewCheckbox = nullptr;
};
