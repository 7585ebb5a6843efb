/*
 * Reports the preset verdict at once, or keeps the callback until cancel() answers it.
 */
#include "support/ScriptedFingerprintVerifier.h"

void ScriptedFingerprintVerifier::verify(const QString& prompt, Done done) {
    ++verifications;
    lastPrompt = prompt;
    if (holdUntilCancelled) {
        m_pending = std::move(done);
        return;
    }
    done(verdict);
}

void ScriptedFingerprintVerifier::cancel() {
    // Emptying m_pending first means a second cancel() does nothing.
    if (Done done = std::exchange(m_pending, {}))
        done(Verdict::Cancelled);
}
