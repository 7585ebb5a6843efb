#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariantMap>

inline const QString MVPasswordStrengthScoreKey = QStringLiteral("MVPasswordStrengthScoreKey");
inline const QString MVPasswordStrengthWarningTextKey = QStringLiteral("MVPasswordStrengthWarningTextKey");

// How hard a password is to guess: a score from 0 (trivial) to 4 (very strong), with a
// short warning for the weak ones (empty for scores above 3). Offline; nothing leaves the
// process.
class MVPasswordStrength {
    Q_DECLARE_TR_FUNCTIONS(MVPasswordStrength)
public:
    struct Result {
        int score = 0;
        double entropyBits = 0;
        QString warning;
    };

    Result evaluate(const QString& password) const;
    // The same as a dictionary with MVPasswordStrengthScoreKey and MVPasswordStrengthWarningTextKey.
    QVariantMap strengthOfPassword(const QString& password) const;

    static int scoreForEntropy(double bits);
};
