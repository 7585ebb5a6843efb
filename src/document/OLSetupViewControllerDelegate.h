#pragma once

#include <QVariantMap>

class OLSetupViewController;

// Told when the first-run set-up has created the database and asked its questions.
class OLSetupViewControllerDelegate {
public:
    virtual ~OLSetupViewControllerDelegate() = default;
    virtual void setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration) = 0;
};
