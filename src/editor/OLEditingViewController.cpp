/*
 * Works out the font of an editor and routes a request for editing to the owner. The constructor
 * computes the font from the user defaults and then observes the fixed-width setting, whose
 * notification runs the same computation again, so the font follows the setting as long as the
 * editor lives. Starting and stopping are left to the subclasses; a change made while only showing
 * goes to the delegate, or straight to startEditing() without one.
 */
#include "editor/OLEditingViewController.h"

#include "platform/foundation/Logging.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QFontDatabase>

namespace {
constexpr int EditorFontPointSize = 13;
const QString FallbackFixedWidthFont = QStringLiteral("Menlo");
} // namespace

OLEditingViewController::OLEditingViewController(QWidget* parent) : QWidget(parent) {
    const UserDefaults& defaults = UserDefaults::standard();
    // Calls the static helper, because the virtual fixedWidthFontPreferenceChanged() would not
    // reach a subclass from a base constructor.
    m_preferredFont = preferredFontFor(defaults.boolForKey(OLPreferenceUseFixedWidthFontKey),
                                       defaults.stringForKey(OLPreferenceFixedWidthFontNameKey));
    NotificationCenter::defaultCenter().addObserver(
        OLPreferenceUseFixedWidthFontKey, nullptr, this, [this](const Notification& note) {
            fixedWidthFontPreferenceChanged(note.userInfo.value(QStringLiteral("value")).toBool());
        });
}

OLEditingViewController::~OLEditingViewController() {
    // The observer captured this object, so it has to go before the object does.
    NotificationCenter::defaultCenter().removeObserversFor(this);
}

QFont OLEditingViewController::preferredFontFor(bool useFixedWidth, const QString& fixedWidthFontName) {
    if (!useFixedWidth) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(EditorFontPointSize);
        return font;
    }
    QString family = fixedWidthFontName.isEmpty() ? FallbackFixedWidthFont : fixedWidthFontName;
    // The comparison ignores case, and an unknown name ends as "Menlo". That family is not looked
    // up itself; the monospace hint below steers Qt's substitute where it is not installed.
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        family = FallbackFixedWidthFont;
    QFont font(family, EditorFontPointSize);
    font.setStyleHint(QFont::Monospace);
    return font;
}

void OLEditingViewController::fixedWidthFontPreferenceChanged(bool useFixedWidth) {
    m_preferredFont =
        preferredFontFor(useFixedWidth, UserDefaults::standard().stringForKey(OLPreferenceFixedWidthFontNameKey));
}

void OLEditingViewController::endEditingWithCompletion(std::function<void()> completion) {
    (void)completion;
    // The completion is not run here, so callers can count on it only with an editor that
    // overrides this method.
    qCWarning(lcEditor) << "endEditingWithCompletion: should be implemented in child class";
}

void OLEditingViewControllerDelegate::editingViewControllerNeedsEditing(OLEditingViewController* editor) {
    editor->startEditing();
}

void OLEditingViewController::beginEditingThroughOwner() {
    // An owner that overrides the delegate method may leave editing off, so a caller has to ask
    // isEditing() again afterwards.
    if (isEditing())
        return;
    if (m_editingDelegate)
        m_editingDelegate->editingViewControllerNeedsEditing(this);
    else
        startEditing();
}
