#pragma once

#include <QString>

// What a cloud sign-in carries: a user name and password, or a sign-in link's token alone.
// Each part is optional.
struct KFSignInCredentials {
    QString username;
    QString password;
    QString token;

    static KFSignInCredentials withUsernamePassword(const QString& username, const QString& password) {
        return {username, password, {}};
    }
    static KFSignInCredentials withToken(const QString& token) { return {{}, {}, token}; }

    bool hasToken() const { return !token.isEmpty(); }
};
