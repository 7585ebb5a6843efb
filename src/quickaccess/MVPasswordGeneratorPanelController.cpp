/*
 * Drives a panel that generates passwords from a set of options and hands the result to a delegate
 * or to the eraseboard. The options live in m_settings, which is loaded from user defaults; the
 * change handlers update it, ask updateInterface for a new suggestion where one is needed and
 * write the changed value back. Filling the controls from m_settings would set off those same
 * handlers, so m_showingPreferences and signal blockers hold them off. The widget pointers are
 * null until loadWindow has run, and methods that can be called earlier check for that.
 */
#include "quickaccess/MVPasswordGeneratorPanelController.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "quickaccess/MVPasswordLengthStepper.h"
#include "platform/corekeyloft/MVPasswordStrength.h"
#include "platform/MVPasswords.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLPreferenceKeys.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_MVPasswordGeneratorPanelController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

// Stays outside the unnamed namespace below, since the macro can't be expanded inside one.
static void initQuickAccessResources() {
    Q_INIT_RESOURCE(quickaccess);
}

namespace {
const QString CharacterSetsKey = QStringLiteral("OLPasswordCharacterSets");
const QString DescriptionKey = QStringLiteral("OLPasswordCharacterSetDescriptionKey");
constexpr int StatisticsWindowLoaded = 46;
constexpr int StatisticsPasswordGenerated = 47;
constexpr int StatisticsType = 3;

// Matches the item data rather than the position. An unknown tag gives index -1 and leaves the
// current selection as it is.
void selectByTag(QComboBox* popUp, int tag) {
    const int index = popUp->findData(tag);
    if (index >= 0)
        popUp->setCurrentIndex(index);
}

QString strengthTitle(int score) {
    // QT_TRANSLATE_NOOP just marks the strings for extraction; the lookup happens in translate
    // below, under the same context name, so the two must agree.
    static const char* const titles[] = {QT_TRANSLATE_NOOP("MVPasswordGeneratorPanelController", "Very Weak"),
                                         QT_TRANSLATE_NOOP("MVPasswordGeneratorPanelController", "Weak"),
                                         QT_TRANSLATE_NOOP("MVPasswordGeneratorPanelController", "Fair"),
                                         QT_TRANSLATE_NOOP("MVPasswordGeneratorPanelController", "Strong"),
                                         QT_TRANSLATE_NOOP("MVPasswordGeneratorPanelController", "Very Strong")};
    // The clamp keeps the index inside the table: a score of 7 reads entry 4, "Very Strong", and
    // -1 reads entry 0.
    return QCoreApplication::translate("MVPasswordGeneratorPanelController", titles[std::clamp(score, 0, 4)]);
}
} // namespace

MVPasswordGeneratorPanelController::MVPasswordGeneratorPanelController(QObject* parent)
    : WindowController(QStringLiteral("MVPasswordGeneratorPanel"), parent) {
    // Loaded before any window exists, so that generateSuggestion and typeDescription can be used
    // without one.
    loadPreferences();
    m_characterSets = loadCharacterSets(characterSetsResourcePath());
    // Read once per controller: a later change of the preference affects neither the observer
    // below nor the notifications that generateSuggestion asks for.
    m_statisticsOn = UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference);
    if (m_statisticsOn)
        NotificationCenter::defaultCenter().addObserver(
            MVPasswordGeneratedNotification, nullptr, this,
            [this](const Notification& notification) { passwordGenerated(notification.userInfo); });
}

MVPasswordGeneratorPanelController::~MVPasswordGeneratorPanelController() {
    NotificationCenter::defaultCenter().removeObserversFor(this);
}

QString MVPasswordGeneratorPanelController::characterSetsResourcePath() {
    // The path can't be opened until the resource is registered, so whoever gets the path here
    // also gets the registration.
    initQuickAccessResources();
    return QStringLiteral(":/quickaccess/OLPasswordCharacterSets.plist");
}

QVariantList MVPasswordGeneratorPanelController::loadCharacterSets(const QString& path) {
    // A wrong or absent value at any step converts to an empty map or list, so every failure ends
    // in the one isEmpty check.
    const QVariantList sets = PropertyList::readFile(path).toMap().value(CharacterSetsKey).toList();
    if (sets.isEmpty())
        qCWarning(lcQuickAccess) << "Warning: unable to load OLPasswordCharacterSets.plist";
    return sets;
}

QString MVPasswordGeneratorPanelController::typeDescription() const {
    // Type numbers start one above the list positions: type 1 reads entry 0. A type without an
    // entry gets an empty description.
    const int index = m_settings.suggestionType - 1;
    if (index < 0 || index >= m_characterSets.size())
        return QString();
    return m_characterSets.at(index).toMap().value(DescriptionKey).toString();
}

QString MVPasswordGeneratorPanelController::windowTitleForDocumentDisplayName(const QString& displayName) {
    (void)displayName;
    return tr("Password Generator");
}

void MVPasswordGeneratorPanelController::loadPreferences() {
    m_settings.load(UserDefaults::standard());
}

void MVPasswordGeneratorPanelController::showPreferences() {
    if (!m_typePopUp)
        return;
    // While this is set the change handlers return at once; otherwise filling the controls would
    // generate suggestions and write to the defaults.
    m_showingPreferences = true;
    m_typeDescriptionLabel->setText(typeDescription());
    // The range goes first because a spin box forces its value into the current range, and the old
    // range could cut off the loaded length.
    setStepperRange();
    m_lengthStepper->setValue(m_settings.passwordLength);
    selectByTag(m_typePopUp, m_settings.suggestionType);
    m_excludeSimilarCheckbox->setChecked(m_settings.excludeSimilarCharacters);
    selectByTag(m_languagePopUp, m_settings.dicewareLanguage);
    if (!m_settings.additionalCharacters.isEmpty())
        m_additionalCharactersToIgnore->setText(m_settings.additionalCharacters);
    m_showingPreferences = false;
}

void MVPasswordGeneratorPanelController::setStepperRange() {
    if (!m_lengthStepper)
        return;
    // A new range can move the value, which would emit valueChanged and let lengthChanged store a
    // length the user didn't pick.
    const QSignalBlocker blocker(m_lengthStepper);
    m_lengthStepper->setRange(m_settings.stepperMinimum(), m_settings.stepperMaximum());
}

QString MVPasswordGeneratorPanelController::generateSuggestion() {
    // The field wins over the setting because excludeAdditionalChanged asks for a new suggestion
    // before it copies the text into m_settings.
    const QString additional =
        m_additionalCharactersToIgnore ? m_additionalCharactersToIgnore->text() : m_settings.additionalCharacters;
    MVPasswordGenerator generator(m_settings.suggestionType, m_settings.passwordLength,
                                  m_settings.excludeSimilarCharacters, m_settings.dicewareLanguage, additional);
    generator.setExcludeSimilarCharacters(m_settings.excludeSimilarCharacters);
    // The notification comes back to passwordGenerated through the observer added in the
    // constructor, under the same flag.
    if (m_statisticsOn)
        generator.setDispatchGeneratedNotification(true);
    return generator.generate();
}

void MVPasswordGeneratorPanelController::updateInterface() {
    // Called for its effect: the window has to be loaded before the widget pointers below are
    // used.
    window();
    const QString suggestion = generateSuggestion();
    const bool words = m_settings.isDiceware();
    m_lengthTitle->setText(words ? tr("Words") : tr("Length"));
    QWidget* shown = words ? m_dicewareGrid : m_standardGrid;
    QWidget* other = words ? m_standardGrid : m_dicewareGrid;
    // Swaps the grids only if the one of the other kind is open. With the advanced options closed
    // both are hidden, and they stay so. isHidden is used since it also holds its meaning while
    // the window itself isn't on screen.
    if (!other->isHidden()) {
        other->hide();
        shown->show();
    }
    showSuggestion(suggestion);
    m_chooseButton->setText(m_enableChooseSuggestion ? tr("Choose Suggestion") : tr("Copy to Clipboard"));
}

void MVPasswordGeneratorPanelController::showSuggestion(const QString& suggestion) {
    m_passwordSuggestion->setText(suggestion);
    // An empty suggestion has no strength to rate, so the label is emptied instead of keeping the
    // previous rating.
    if (suggestion.isEmpty()) {
        m_strengthLabel->clear();
        return;
    }
    const MVPasswordStrength::Result strength = MVPasswordStrength().evaluate(suggestion);
    m_strengthLabel->setText(tr("Strength: %1").arg(strengthTitle(strength.score)));
}

// The order matters: setType picks the length for the new kind, and the description, the range and
// the stepper value are then taken from the updated settings. The new range must be in place
// before the value is set.
void MVPasswordGeneratorPanelController::typeChanged() {
    if (m_showingPreferences)
        return;
    m_settings.setType(MVPasswordGeneratorType(m_typePopUp->currentData().toInt()));
    m_typeDescriptionLabel->setText(typeDescription());
    setStepperRange();
    {
        // Blocked so that lengthChanged doesn't run as well; the updateInterface call below then
        // makes the one new suggestion.
        const QSignalBlocker blocker(m_lengthStepper);
        m_lengthStepper->setValue(m_settings.passwordLength);
    }
    updateInterface();
    UserDefaults::standard().setInteger(OLPasswordGeneratorPreviousType, m_settings.suggestionType);
}

void MVPasswordGeneratorPanelController::lengthChanged(int length) {
    if (m_showingPreferences)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    const int clamped = m_settings.clampedLength(length);
    // Compared before setLength overwrites the old length. An equal length still counts as a
    // change if it isn't stored yet: with 20 in use and nothing in the defaults, a call with 20
    // goes on to save it.
    const bool unchanged = clamped == m_settings.passwordLength && defaults.hasStoredValue(m_settings.lengthKey()) &&
                           defaults.integerForKey(m_settings.lengthKey()) == clamped;
    m_settings.setLength(clamped);
    // Shows the corrected number when the request was out of range, without calling this method a
    // second time.
    if (m_lengthStepper && m_lengthStepper->value() != clamped) {
        const QSignalBlocker blocker(m_lengthStepper);
        m_lengthStepper->setValue(clamped);
    }
    if (unchanged)
        return;
    updateInterface();
    defaults.setInteger(m_settings.lengthKey(), clamped);
}

void MVPasswordGeneratorPanelController::dicewareListChanged() {
    if (m_showingPreferences)
        return;
    // Set before updateInterface, because generateSuggestion takes the language from m_settings
    // and not from the pop-up.
    m_settings.dicewareLanguage = m_languagePopUp->currentData().toInt();
    updateInterface();
    UserDefaults::standard().setInteger(OLPasswordGeneratorPreviousDicewareLanguage, m_settings.dicewareLanguage);
}

void MVPasswordGeneratorPanelController::excludeChanged() {
    if (m_showingPreferences)
        return;
    m_settings.excludeSimilarCharacters = m_excludeSimilarCheckbox->isChecked();
    updateInterface();
    UserDefaults::standard().setBool(OLPasswordGeneratorExcludeSimilarCharacters, m_settings.excludeSimilarCharacters);
}

void MVPasswordGeneratorPanelController::excludeAdditionalChanged() {
    if (m_showingPreferences)
        return;
    const QString text = m_additionalCharactersToIgnore->text();
    if (text == m_settings.additionalCharacters)
        return;
    const QString suggestion = m_passwordSuggestion->text();
    // The suggestion is replaced only if it contains a character that is now excluded. With "ab7x"
    // on show, typing 7 makes a new one, while typing q or deleting a character keeps it.
    if (std::any_of(text.begin(), text.end(), [&suggestion](QChar c) { return suggestion.contains(c); }))
        updateInterface();
    m_settings.additionalCharacters = text;
    UserDefaults::standard().setString(OLPasswordGeneratorAdditionalCharactersToExclude, text);
}

void MVPasswordGeneratorPanelController::advancedOptions(bool show) {
    // Loads the window first, as the grids are null before that.
    window();
    if (show) {
        // Opens the grid that fits the current kind and moves the focus to a control in it;
        // closing hides both grids and returns the focus to the type pop-up.
        const bool words = m_settings.isDiceware();
        (words ? m_standardGrid : m_dicewareGrid)->hide();
        (words ? m_dicewareGrid : m_standardGrid)->show();
        if (words)
            m_languagePopUp->setFocus();
        else
            m_additionalCharactersToIgnore->setFocus();
    } else {
        m_standardGrid->hide();
        m_dicewareGrid->hide();
        m_typePopUp->setFocus();
    }
}

void MVPasswordGeneratorPanelController::chooseSuggestion() {
    if (!m_passwordSuggestion)
        return;
    // Taken from the field, so the text passed on is the one on display and not a newly generated
    // one.
    const QString suggestion = m_passwordSuggestion->text();
    if (suggestion.isEmpty())
        return;
    // In choose mode nothing is copied, even when no delegate is set.
    if (m_enableChooseSuggestion) {
        if (m_delegate)
            m_delegate->passwordGeneratorPanelDidChoose(this, suggestion);
        return;
    }
    (m_eraseboard ? m_eraseboard : &MVEraseboard::sharedEraseboard())->setString(suggestion);
}

void MVPasswordGeneratorPanelController::windowWillClose() {
    // Picks up the field's final text before storing; without a loaded window the settings keep
    // the text they have.
    if (m_additionalCharactersToIgnore)
        m_settings.additionalCharacters = m_additionalCharactersToIgnore->text();
    m_settings.store(UserDefaults::standard());
}

void MVPasswordGeneratorPanelController::passwordGenerated(const QVariantMap& userInfo) {
    // Sizes and the type only: nothing of the password itself.
    MVStatisticsMessenger::sharedMessenger().postObject(
        {{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(StatisticsPasswordGenerated)},
         {QStringLiteral("password_length"), userInfo.value(MVPasswordGeneratedLengthKey).toInt()},
         {QStringLiteral("set_size"), userInfo.value(MVPasswordGeneratedSetSizeKey).toInt()},
         {QStringLiteral("omit_chars"), userInfo.value(MVPasswordGeneratedExcludeKey).toInt()},
         {QStringLiteral("character_set"), userInfo.value(MVPasswordGeneratedTypeKey).toInt()}},
        StatisticsType);
}

bool MVPasswordGeneratorPanelController::eventFilter(QObject* watched, QEvent* event) {
    // isWindowLoaded is asked before window(), so that an event can't cause the window to be
    // loaded. The event still goes on to the base class, so storing the settings doesn't stop the
    // close.
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window())
        windowWillClose();
    return WindowController::eventFilter(watched, event);
}

std::unique_ptr<QWidget> MVPasswordGeneratorPanelController::loadWindow() {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(windowTitleForDocumentDisplayName(QString()));
    // The Ui object holds plain pointers and can be dropped on return. The widgets belong to the
    // window, and the members copied from it are valid only as long as that window lives.
    Ui::MVPasswordGeneratorPanelController ui;
    ui.setupUi(window.get());
    m_passwordSuggestion = ui.passwordSuggestion;
    m_reloadButton = ui.reloadButton;
    m_strengthLabel = ui.strengthLabel;
    m_typePopUp = ui.typePopUp;
    // The type number travels as item data, which typeChanged and selectByTag read, so the entries
    // can be reordered or renamed without changing what is stored.
    m_typePopUp->addItem(tr("Letters, Digits & Symbols"), int(MVPasswordGeneratorTypeRandom));
    m_typePopUp->addItem(tr("Letters & Digits"), int(MVPasswordGeneratorTypeLettersAndDigits));
    m_typePopUp->addItem(tr("Digits Only"), int(MVPasswordGeneratorTypeDigits));
    m_typePopUp->addItem(tr("Words"), int(MVPasswordGeneratorTypeDiceware));
    m_typeDescriptionLabel = ui.typeDescriptionLabel;
    m_lengthTitle = ui.lengthTitle;
    m_lengthStepper = ui.lengthStepper;
    m_advancedOptionsCheckbox = ui.advancedOptionsCheckbox;
    m_standardGrid = ui.advancedOptionsStandardGridView;
    m_excludeSimilarCheckbox = ui.excludeSimilarCheckbox;
    m_additionalCharactersToIgnore = ui.additionalCharactersToIgnore;
    m_dicewareGrid = ui.advancedOptionsDicewareGridView;
    m_languagePopUp = ui.languagePopUp;
    m_languagePopUp->addItem(tr("English"), int(MVPasswordDicewareLanguageEnglish));
    m_languagePopUp->addItem(tr("German"), int(MVPasswordDicewareLanguageGerman));
    m_languagePopUp->addItem(tr("Portuguese (Brazil)"), int(MVPasswordDicewareLanguagePortuguese));
    m_chooseButton = ui.chooseButton;

    // Connected after the items are in: the first addItem moves the current index from -1 to 0,
    // which would run typeChanged while the window is still being built.
    connect(m_typePopUp, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    connect(m_lengthStepper, &QSpinBox::valueChanged, this, [this](int value) { lengthChanged(value); });
    connect(m_languagePopUp, &QComboBox::currentIndexChanged, this, [this] { dicewareListChanged(); });
    connect(m_excludeSimilarCheckbox, &QCheckBox::toggled, this, [this] { excludeChanged(); });
    connect(m_additionalCharactersToIgnore, &QLineEdit::textChanged, this, [this] { excludeAdditionalChanged(); });
    connect(m_reloadButton, &QToolButton::clicked, this, [this] { reload(); });
    connect(m_advancedOptionsCheckbox, &QCheckBox::toggled, this, [this](bool on) { advancedOptions(on); });
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { chooseSuggestion(); });
    // Lets eventFilter see the window's Close event, which is what triggers windowWillClose.
    window->installEventFilter(this);
    return window;
}

void MVPasswordGeneratorPanelController::windowDidLoad() {
    // Read again because the defaults may have changed since the constructor ran. This only fills
    // the controls; a first suggestion appears when updateInterface is called.
    loadPreferences();
    showPreferences();
    m_standardGrid->hide();
    m_dicewareGrid->hide();
    if (m_statisticsOn)
        MVStatisticsMessenger::sharedMessenger().postString(
            MVStatisticsMessenger::nameForStatisticsAction(StatisticsWindowLoaded), StatisticsType);
}
