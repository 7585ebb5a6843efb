#pragma once

#include <QString>

// A Keyloft Cloud account as the account panes collect it and the client registers it.
struct MVKeyloftCloudUser {
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString hostname;

    static MVKeyloftCloudUser userWithEmail(const QString& email, const QString& password, const QString& firstName,
                                            const QString& lastName, const QString& hostname = {}) {
        return {email, password, firstName, lastName, hostname};
    }
};
