/*
 * Account requests are noted under a mutex together with a copy of the answer set for them, then
 * answered from the global thread pool. Profile, changeset, authorization and deletion requests
 * are answered on the caller's thread before the call returns. A sign-in also updates the
 * authorized flag that checkAuthorization() and isAuthorized() read. Tests set the answers before
 * a request and copy the recorded lists out through taken().
 */
#pragma once

// A cloud service that answers as told, the account requests from a worker thread as the real
// one's arrive, and remembers what it was asked.

#include "platform/corekeyloft/MVCloudService.h"

#include <QList>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <atomic>
#include <mutex>

class FakeCloudService final : public MVCloudService {
public:
    struct Answer {
        bool success = true;
        Error error;
    };

    void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials& credentials,
                                                                       ResultHandler result) override {
        const Answer answer = record([&] { signIns << credentials; }, signInAnswer);
        // Runs on the worker before the result handler, so a handler that asks isAuthorized()
        // already sees the outcome. A refused sign-in also clears an earlier authorization. The
        // step uses this object, which must therefore outlive the pool's task.
        reply(answer, std::move(result), [this, answer] {
            std::lock_guard lock(m_mutex);
            m_authorized = answer.success;
        });
    }
    void sendMagicLinkForEmail(const QString& email, ResultHandler result) override {
        reply(record([&] { magicLinks << email; }, magicLinkAnswer), std::move(result));
    }
    void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, ResultHandler result) override {
        reply(record([&] { registrations << user; }, createAnswer), std::move(result));
    }
    void doesAccountExistForEmail(const QString& email, ResultHandler result) override {
        reply(record([&] { existsChecks << email; }, existsAnswer), std::move(result));
    }
    void requestProfile(ProfileHandler result) override {
        ++profileRequests;
        if (profileFailure)
            result({}, profileFailure);
        else
            result(profile, {});
    }
    void discardAuthorizationWithCompletion(ErrorHandler completion) override {
        {
            // The lock ends before the handler is called: the mutex isn't recursive, and a handler
            // that asks isAuthorized() would otherwise deadlock.
            std::lock_guard lock(m_mutex);
            m_authorized = false;
        }
        completion({});
    }
    void checkAuthorization(StatusHandler completion) override { completion(isAuthorized() ? 0 : 1, {}); }
    void checkForNewChangesetsWithCompletion(ChangesetCheckHandler completion) override { completion(changesetAnswer); }
    void requestDeleteUserData(ResultHandler result) override { result({true, {}}); }
    bool isAuthorized() const override {
        std::lock_guard lock(m_mutex);
        return m_authorized;
    }
    // Signed in already (until told otherwise or discarded), or not.
    void setAuthorized(bool authorized) {
        std::lock_guard lock(m_mutex);
        m_authorized = authorized;
    }

    // Set before the request; read under the lock.
    Answer signInAnswer;
    Answer magicLinkAnswer;
    Answer createAnswer;
    // Unlike the other answers, this one starts as unsuccessful, with no error set.
    Answer existsAnswer{false, {}};
    // The profile given, unless the request fails with this error.
    QVariantMap profile;
    Error profileFailure;
    MVCloudChangesetCheck changesetAnswer;

    QList<KFSignInCredentials> signIns;
    QStringList magicLinks;
    QList<MVKeyloftCloudUser> registrations;
    QStringList existsChecks;
    // Atomic because requestProfile() counts without taking the mutex.
    std::atomic<int> profileRequests{0};

    // Returns a copy made under the lock, so a test can look through it while another thread's
    // request appends to the original.
    template <typename List> List taken(const List& list) const {
        std::lock_guard lock(m_mutex);
        return list;
    }

private:
    // The callable runs with the lock held and must not take it again. The answer comes in by
    // reference and is copied before the lock ends, so changing it later doesn't affect a request
    // already made.
    template <typename Record> Answer record(Record&& what, const Answer& answer) {
        std::lock_guard lock(m_mutex);
        what();
        return answer;
    }
    void reply(const Answer& answer, ResultHandler result, std::function<void()> before = {}) {
        QThreadPool::globalInstance()->start([answer, result = std::move(result), before = std::move(before)] {
            if (before)
                before();
            MVSessionClientResult outcome;
            outcome.setSuccess(answer.success);
            outcome.setError(answer.error);
            result(outcome);
        });
    }

    mutable std::mutex m_mutex;
    bool m_authorized = false;
};
