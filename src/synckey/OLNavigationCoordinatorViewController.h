#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class OLNavigationContentViewController;
class QAbstractButton;
class QLabel;
namespace Ui {
class OLNavigationCoordinatorViewController;
}

// The content of a sync-key wizard window: a title, one page at a time from a stack, and Back,
// Cancel and Help. A coordinator can hand the window to another coordinator, which hands it back
// when Back leaves its first page.
class OLNavigationCoordinatorViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int TransitionMilliseconds = 600;

    explicit OLNavigationCoordinatorViewController(QWidget* parent = nullptr);
    ~OLNavigationCoordinatorViewController() override;

    // The first page, made on first use.
    OLNavigationContentViewController* landingViewController();
    void instantiateLandingViewController();

    void pushViewController(OLNavigationContentViewController* page, bool animated,
                            std::function<void()> completion = {});
    void popTopViewController(std::function<void()> completion = {});
    virtual void popTopViewControllerWithCompletion(std::function<void()> completion);
    QList<OLNavigationContentViewController*> navigationStack() const;
    // Takes every page off the screen and empties the stack (the window closed); the next showing
    // starts again at the landing page.
    void resetNavigationStack();
    OLNavigationContentViewController* topViewController() const;

    void changeToNavCoordinator(OLNavigationCoordinatorViewController* other);
    void changeToPreviousNavCoordintoar(); // spelled as its callers know it
    OLNavigationCoordinatorViewController* previousNavCoordinator() const { return m_previous; }

    bool displayBackButton() const { return m_displayBackButton; }
    void setDisplayBackButton(bool on);
    bool displayCancelButton() const { return m_displayCancelButton; }
    void setDisplayCancelButton(bool on) { m_displayCancelButton = on; }

    QLabel* titleLabel() const;
    QWidget* containerView() const;
    QAbstractButton* backButton() const;
    QAbstractButton* cancelButton() const;
    QAbstractButton* helpButton() const;

    // Before the coordinator is shown in its window.
    virtual void viewWillAppear();

    // The window's content: the coordinator it shows (windows made by `makeWizardWindow`).
    static QWidget* makeWizardWindow(QWidget* parent = nullptr);
    // Gives a window or sheet made elsewhere the wizard windows' layout and size.
    static void prepareWizardWindow(QWidget* window);
    static void setContentViewController(QWidget* window, OLNavigationCoordinatorViewController* coordinator);
    static OLNavigationCoordinatorViewController* contentViewController(QWidget* window);

    // Help: the address is opened through this (the workspace by default; tests replace it).
    static void setURLOpenerForTesting(std::function<void(const QUrl&)> opener);

public slots:
    virtual void back();
    void cancel();
    void help();

protected:
    // The "Landing" page of this wizard.
    virtual OLNavigationContentViewController* makeLandingViewController() = 0;
    void setBackHidden(bool hidden);

private:
    void showPage(OLNavigationContentViewController* page);
    void updateInterfaceForPage(OLNavigationContentViewController* page);
    void animate(QWidget* view, std::function<void()> completion);

    std::unique_ptr<Ui::OLNavigationCoordinatorViewController> m_ui;
    QPointer<OLNavigationContentViewController> m_landing;
    QPointer<OLNavigationCoordinatorViewController> m_previous;
    QList<QPointer<OLNavigationContentViewController>> m_stack;
    bool m_displayBackButton = true;
    bool m_displayCancelButton = false;
};
