#pragma once

#include "preferences/OLHotKeyCombination.h"
#include "util/OLPreferenceKeys.h"
#include "preferences/OLPreferenceViewController.h"

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class UserDefaults;

// The General pane: the helper agent at login and its global hot key, note data detection,
// the editors' fixed-width font, the Journal order and the password breach check.
class OLGeneralPreferenceViewController : public OLPreferenceViewController {
    Q_OBJECT
public:
    explicit OLGeneralPreferenceViewController(QWidget* parent = nullptr, UserDefaults* defaults = nullptr);

    QKeySequenceEdit* recorderControl() const { return m_recorderControl; }
    QComboBox* sortLabelsPopupButton() const { return m_sortLabelsPopupButton; }
    QComboBox* journalSortPopUpButton() const { return m_journalSortPopUpButton; }
    QCheckBox* enablePwnedReviewCheckbox() const { return m_enablePwnedReviewCheckbox; }
    QCheckBox* launchAtLoginCheckbox() const { return m_launchAtLoginCheckbox; }
    QCheckBox* noteDataDetectionCheckbox() const { return m_noteDataDetectionCheckbox; }
    QCheckBox* fixedWidthFontCheckbox() const { return m_fixedWidthFontCheckbox; }
    // Says when the hot key cannot work in this session; hidden otherwise.
    QLabel* hotKeyUnavailableLabel() const { return m_hotKeyUnavailableLabel; }

    // The modifiers a recorded hot key may carry.
    static Qt::KeyboardModifiers allowedModifierFlags();

    void toggleLaunchAtLogin();
    // The recorder's report of a new combination (the keyboard's modifiers and a Qt key).
    void shortcutRecorderDidChange(Qt::KeyboardModifiers modifiers, int keyCode);
    void learnMoreSidewickAgent();
    void learnMoreAnonymousStats();
    void toggleNoteDataDetection();
    void toggleFontPreference();

protected:
    void viewWillAppear() override;

private:
    void showHotKey(const OLHotKeyCombination& combination);

    UserDefaults& m_defaults;
    QKeySequenceEdit* m_recorderControl = nullptr;
    QComboBox* m_sortLabelsPopupButton = nullptr;
    QComboBox* m_journalSortPopUpButton = nullptr;
    QCheckBox* m_enablePwnedReviewCheckbox = nullptr;
    QCheckBox* m_launchAtLoginCheckbox = nullptr;
    QCheckBox* m_noteDataDetectionCheckbox = nullptr;
    QCheckBox* m_fixedWidthFontCheckbox = nullptr;
    QLabel* m_hotKeyUnavailableLabel = nullptr;
};
