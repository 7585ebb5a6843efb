#pragma once

#include "util/OLPreferenceKeys.h"

#include <QFont>
#include <QSharedPointer>
#include <QWidget>

#include <functional>

class DMEntry;
class OLEditingViewControllerDelegate;
using DMEntryPtr = QSharedPointer<DMEntry>;

// User default and notification (userInfo "value": the new setting, a boolean) of the fixed-width
// editor font, and the default that names that font.

// Base of the two editors of the detail pane (entries and notes): the editor font and the
// link to the owner. The owner hosts the editor as a widget and drives it through the
// operations below; both editors implement them.
class OLEditingViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLEditingViewController(QWidget* parent = nullptr);
    ~OLEditingViewController() override;

    QFont preferredFont() const { return m_preferredFont; }
    void setPreferredFont(const QFont& font) { m_preferredFont = font; }

    // Not owned; the owner clears it before it goes away.
    OLEditingViewControllerDelegate* editingDelegate() const { return m_editingDelegate; }
    void setEditingDelegate(OLEditingViewControllerDelegate* delegate) { m_editingDelegate = delegate; }

    virtual DMEntryPtr entry() const = 0;
    virtual void setEntry(const DMEntryPtr& entry) = 0;
    // Lock and close: shows nothing.
    void drainData() { setEntry({}); }
    virtual void startEditing() = 0;
    virtual void stopEditing() = 0;
    virtual bool isEditing() const = 0;
    // A change made while only showing needs editing mode: the owner, which holds the editing
    // state of its window, is asked to switch it on.
    void beginEditingThroughOwner();
    bool canEdit() const { return true; }

    // Ends editing, saves and then runs `completion`. The note editor implements it; the
    // entry editor is ended with stopEditing().
    virtual void endEditingWithCompletion(std::function<void()> completion);

    // The editor font: the system font at 13 points, or with the fixed-width setting on the
    // named font (default "Menlo", also when the name is unknown) at 13 points.
    static QFont preferredFontFor(bool useFixedWidth, const QString& fixedWidthFontName);

protected:
    // The fixed-width setting changed; subclasses extend this after the base.
    virtual void fixedWidthFontPreferenceChanged(bool useFixedWidth);

private:
    QFont m_preferredFont;
    OLEditingViewControllerDelegate* m_editingDelegate = nullptr;
};
