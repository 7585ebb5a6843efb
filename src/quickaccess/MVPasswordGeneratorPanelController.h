#pragma once

#include "quickaccess/MVPasswordGeneratorPanelDelegate.h"
#include "quickaccess/MVPasswordGeneratorSettings.h"
#include "util/WindowController.h"

#include <QVariantList>

class MVEraseboard;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The password generator panel: a fresh password with the user's choice of kind, length,
// word-list language and excluded characters, its strength, and one button that hands it to
// the delegate (choose mode) or copies it through the eraseboard. The choices are stored in
// user defaults as they change and when the window closes.
class MVPasswordGeneratorPanelController : public WindowController {
    Q_OBJECT
public:
    explicit MVPasswordGeneratorPanelController(QObject* parent = nullptr);
    ~MVPasswordGeneratorPanelController() override;

    MVPasswordGeneratorPanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVPasswordGeneratorPanelDelegate* delegate) { m_delegate = delegate; }
    bool enableChooseSuggestion() const { return m_enableChooseSuggestion; }
    void setEnableChooseSuggestion(bool on) { m_enableChooseSuggestion = on; }
    // Where copies go; the shared eraseboard unless set.
    void setEraseboard(MVEraseboard* eraseboard) { m_eraseboard = eraseboard; }

    const MVPasswordGeneratorSettings& settings() const { return m_settings; }
    // The per-type descriptions of the character-set resource.
    QVariantList characterSets() const { return m_characterSets; }
    QString typeDescription() const;
    static QString windowTitleForDocumentDisplayName(const QString& displayName);

    // One password with the current options; the window is not touched.
    QString generateSuggestion();
    // A new suggestion, shown.
    void updateInterface();

    // Actions.
    void typeChanged();
    void lengthChanged(int length);
    void dicewareListChanged();
    void excludeChanged();
    void excludeAdditionalChanged();
    void reload() { updateInterface(); }
    void advancedOptions(bool show);
    void chooseSuggestion();

    // Outlets (loaded with the window).
    QLineEdit* passwordSuggestion() const { return m_passwordSuggestion; }
    QComboBox* typePopUp() const { return m_typePopUp; }
    QLabel* lengthTitle() const { return m_lengthTitle; }
    QSpinBox* lengthStepper() const { return m_lengthStepper; }
    QCheckBox* excludeSimilarCheckbox() const { return m_excludeSimilarCheckbox; }
    QPushButton* chooseButton() const { return m_chooseButton; }
    QToolButton* reloadButton() const { return m_reloadButton; }
    QLabel* typeDescriptionLabel() const { return m_typeDescriptionLabel; }
    QComboBox* languagePopUp() const { return m_languagePopUp; }
    QLineEdit* additionalCharactersToIgnore() const { return m_additionalCharactersToIgnore; }
    QCheckBox* advancedOptionsCheckbox() const { return m_advancedOptionsCheckbox; }
    QWidget* advancedOptionsStandardGridView() const { return m_standardGrid; }
    QWidget* advancedOptionsDicewareGridView() const { return m_dicewareGrid; }
    QLabel* strengthLabel() const { return m_strengthLabel; }

    static QString characterSetsResourcePath();
    // Reads the descriptions; a missing or malformed resource gives none (and a warning).
    static QVariantList loadCharacterSets(const QString& path);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPreferences();
    void showPreferences();
    void setStepperRange();
    void showSuggestion(const QString& suggestion);
    void windowWillClose();
    void passwordGenerated(const QVariantMap& userInfo);

    MVPasswordGeneratorPanelDelegate* m_delegate = nullptr;
    bool m_enableChooseSuggestion = false;
    bool m_statisticsOn = false;
    bool m_showingPreferences = false;
    MVEraseboard* m_eraseboard = nullptr;
    MVPasswordGeneratorSettings m_settings;
    QVariantList m_characterSets;

    QLineEdit* m_passwordSuggestion = nullptr;
    QComboBox* m_typePopUp = nullptr;
    QLabel* m_lengthTitle = nullptr;
    QSpinBox* m_lengthStepper = nullptr;
    QCheckBox* m_excludeSimilarCheckbox = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QToolButton* m_reloadButton = nullptr;
    QLabel* m_typeDescriptionLabel = nullptr;
    QComboBox* m_languagePopUp = nullptr;
    QLineEdit* m_additionalCharactersToIgnore = nullptr;
    QCheckBox* m_advancedOptionsCheckbox = nullptr;
    QWidget* m_standardGrid = nullptr;
    QWidget* m_dicewareGrid = nullptr;
    QLabel* m_strengthLabel = nullptr;
};
