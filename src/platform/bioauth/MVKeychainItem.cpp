/*
 * Guards a stored password with a fingerprint check and reports each outcome as a status number.
 * Looking up runs the verifier first and the store second, while adding and updating share one
 * path that reads the store before writing. The verifier and the store are fetched from the
 * configuration on each call. The callbacks capture the store and the account by value and not the
 * item, so they do not need it to exist when they run.
 */
#include "platform/bioauth/MVKeychainItem.h"

#include "platform/bioauth/FingerprintVerifier.h"
#include "platform/foundation/Logging.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/SecretStore.h"

MVKeychainItem::MVKeychainItem(QString account, QString prompt, MVBioAuthConfiguration& configuration)
    : m_account(std::move(account)), m_prompt(std::move(prompt)), m_configuration(configuration) {}

// Checks the keyring only. A missing fingerprint reader does not stop creation; it shows later,
// when lookupPassword gets the verdict Failed.
std::unique_ptr<MVKeychainItem> MVKeychainItem::create(const QString& accountName, const QString& prompt, Error* error,
                                                       MVBioAuthConfiguration* configuration) {
    MVBioAuthConfiguration& config = configuration ? *configuration : MVBioAuthConfiguration::sharedConfiguration();
    if (accountName.isEmpty()) {
        Error::set(error,
                   Error(MVKeychainItemErrorDomain, MVBioAuthStatusUnknown, tr("The keyring item has no name.")));
        return nullptr;
    }
    if (!config.secretStore()->isAvailable()) {
        Error::set(error, errorMessageForStatus(MVBioAuthStatusNotAvailable));
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<MVKeychainItem>(new MVKeychainItem(accountName, prompt, config));
}

void MVKeychainItem::lookupPassword(LookupDone done) {
    auto verifier = m_configuration.fingerprintVerifier();
    // Fetched before the check starts, so the read goes to this store even if another one is
    // installed while the user is being asked.
    auto store = m_configuration.secretStore();
    verifier->verify(m_prompt,
                     [store, account = m_account, done = std::move(done)](FingerprintVerifier::Verdict verdict) {
                         switch (verdict) {
                         case FingerprintVerifier::Verdict::Match:
                             // The only path that reads the secret. The store's own status is
                             // passed through, so a matching finger with nothing stored answers
                             // MVBioAuthStatusItemNotFound.
                             store->readSecret(account, done);
                             return;
                         case FingerprintVerifier::Verdict::Cancelled:
                             return done(MVBioAuthStatusUserCancelled, {});
                         case FingerprintVerifier::Verdict::NoMatch:
                             qCInfo(lcBioAuth) << "Fingerprint did not match";
                             return done(MVBioAuthStatusAuthFailed, {});
                         case FingerprintVerifier::Verdict::Failed:
                             return done(MVBioAuthStatusNotAvailable, {});
                         }
                     });
}

// Reads first because writeSecret replaces an existing secret without asking. For example, adding
// when an item exists reads status 0, so exists is true while wantExisting is false, and the
// answer is -25299. Updating when none exists reads -25300 and answers -25300.
void MVKeychainItem::writeIf(bool wantExisting, const SecureBytes& password, StatusDone done) {
    auto store = m_configuration.secretStore();
    // The read answers later, when the caller's password may be gone, so the callback needs its
    // own copy. The shared_ptr lets copies of the lambda share that one buffer.
    auto copy = std::make_shared<SecureBytes>(password.clone());
    store->readSecret(
        m_account, [store, account = m_account, copy, wantExisting, done = std::move(done)](int status, SecureBytes) {
            // Any other status leaves it unknown whether the item exists, so nothing is written.
            if (status != MVBioAuthStatusSuccess && status != MVBioAuthStatusItemNotFound)
                return done(status);
            const bool exists = status == MVBioAuthStatusSuccess;
            if (exists != wantExisting)
                return done(exists ? MVBioAuthStatusDuplicateItem : MVBioAuthStatusItemNotFound);
            store->writeSecret(account, *copy, done);
        });
}

void MVKeychainItem::addPassword(const SecureBytes& password, StatusDone done) {
    writeIf(false, password, std::move(done));
}

void MVKeychainItem::updatePassword(const SecureBytes& password, StatusDone done) {
    writeIf(true, password, std::move(done));
}

// Needs no fingerprint and makes no check for existence; the store's status reaches the caller
// unchanged.
void MVKeychainItem::removePassword(StatusDone done) {
    m_configuration.secretStore()->deleteSecret(m_account, std::move(done));
}

// Only the verifier is told. A keyring read already started after a match is not called off here.
void MVKeychainItem::cancel() {
    m_configuration.fingerprintVerifier()->cancel();
}

// Success gives an empty Error, which tests as false. Otherwise the status itself becomes the
// error code, so callers can still compare it with MVBioAuthStatus values.
Error MVKeychainItem::errorMessageForStatus(int status) {
    QString text;
    switch (status) {
    case MVBioAuthStatusSuccess:
        return {};
    case MVBioAuthStatusUserCancelled:
        text = tr("The fingerprint check was cancelled.");
        break;
    case MVBioAuthStatusNotAvailable:
        text = tr("The keyring or the fingerprint reader is not available.");
        break;
    case MVBioAuthStatusAuthFailed:
        text = tr("The fingerprint was not recognised.");
        break;
    case MVBioAuthStatusDuplicateItem:
        text = tr("The keyring already holds a password for fingerprint login.");
        break;
    case MVBioAuthStatusItemNotFound:
        text = tr("The keyring holds no password for fingerprint login.");
        break;
    case MVBioAuthStatusInteractionNotAllowed:
        text = tr("The keyring refused access to the password.");
        break;
    default:
        text = tr("The keyring reported an unexpected error (%1).").arg(status);
        break;
    }
    return Error(MVKeychainItemErrorDomain, status, text);
}
