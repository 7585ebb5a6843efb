/*
 * Declares the confirmation page that ends a key import; its button closes the surrounding window.
 */
#pragma once

#include "synckey/OLNavigationContentViewController.h"

#include <memory>

namespace Ui {
class OLSyncKeyCapturedViewController;
}

// "Sync Key Captured": the imported key is stored; Done closes the window.
class OLSyncKeyCapturedViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLSyncKeyCapturedViewController(QWidget* parent = nullptr);
    ~OLSyncKeyCapturedViewController() override;

    QString displayTitle() const override { return tr("Sync Key Captured"); }
    void viewWillAppear() override;
    void viewDidAppear() override;
    // Separate from viewDidAppear, so the caller picks the moment; the rescue code landing page
    // calls it once the push has completed.
    void animateCheckMark();
    Ui::OLSyncKeyCapturedViewController* ui() const { return m_ui.get(); }

public slots:
    void next();

private:
    std::unique_ptr<Ui::OLSyncKeyCapturedViewController> m_ui;
};
