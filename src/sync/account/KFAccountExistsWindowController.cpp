/*
 * Builds a dialog that offers three ways on when the account already exists. Each answer closes it
 * through done() with a code of its own, which the caller gets as the dialog's result; Learn More
 * opens the help and leaves the dialog open.
 */
#include "sync/account/KFAccountExistsWindowController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KFAccountExistsWindowController::KFAccountExistsWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KFAccountExistsWindow"));
    // Blocks the parent window only, not the whole application.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("A Keyloft Cloud account already exists for this address. Scan the sync key of a "
                               "device that uses it to continue."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(tr("Learn More"), this);
    help->setObjectName(QStringLiteral("learnMoreButton"));
    // Push buttons in a QDialog are auto-default, so without this Return could open the help.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this,
            [] { MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLSyncSetupHelpURLKey")); });
    buttons->addWidget(help);
    buttons->addStretch(1);
    const auto add = [this, buttons](const QString& title, int code) {
        auto* button = new QPushButton(title, this);
        buttons->addWidget(button);
        // `code` is captured by value, as the click comes long after add() has returned.
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
    };
    add(tr("Cancel"), Cancel);
    add(tr("Set Up Later"), SetupLater);
    add(tr("Scan Sync Key"), ScanSyncKey);
    layout->addLayout(buttons);
}
