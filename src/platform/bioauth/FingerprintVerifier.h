#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <functional>

// Asks the user to prove presence with a fingerprint. One verification at a time; `done`
// runs exactly once, on the thread that started it, from its event loop.
class FingerprintVerifier {
public:
    enum class Verdict { Match, NoMatch, Cancelled, Failed };
    using Done = std::function<void(Verdict verdict)>;

    virtual ~FingerprintVerifier() = default;
    // No error when a reader answers and a finger is enrolled; otherwise why not
    // (MVBiometryErrorDomain codes).
    virtual Error availability() = 0;
    virtual void verify(const QString& prompt, Done done) = 0;
    // Ends a running verification with Verdict::Cancelled.
    virtual void cancel() = 0;
};
