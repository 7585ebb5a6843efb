#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "synckey/OLNavigationCoordinatorViewController.h"

// One page of a sync-key wizard. The coordinator that shows it sets itself as the page's
// coordinator, takes the title and help address from it and asks it whether Back is offered.
class OLNavigationContentViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLNavigationContentViewController(QWidget* parent = nullptr);

    OLNavigationCoordinatorViewController* navCoordinator() const { return m_navCoordinator; }
    void setNavCoordinator(OLNavigationCoordinatorViewController* coordinator) { m_navCoordinator = coordinator; }

    virtual QString displayTitle() const { return QString(); }
    virtual QUrl helpURL() const { return m_helpURL; }
    void setHelpURL(const QUrl& url) { m_helpURL = url; }
    bool calculatesOwnKeyViewLoop() const { return m_calculatesOwnKeyViewLoop; }
    void setCalculatesOwnKeyViewLoop(bool on) { m_calculatesOwnKeyViewLoop = on; }
    bool displayBackButton() const { return m_displayBackButton; }
    void setDisplayBackButton(bool on) { m_displayBackButton = on; }

    // Called by the coordinator: before the page is shown, once its transition has ended, and
    // before it leaves the screen (another page covers it, it is popped, or its stack is emptied).
    virtual void viewWillAppear();
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}

private:
    QPointer<OLNavigationCoordinatorViewController> m_navCoordinator;
    QUrl m_helpURL;
    bool m_calculatesOwnKeyViewLoop = false;
    bool m_displayBackButton = true;
};
