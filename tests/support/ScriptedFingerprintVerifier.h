/*
 * Lets a test preset the outcome of fingerprint checks through public fields and read back how
 * many were asked for and with which prompt.
 */
#pragma once

#include "platform/bioauth/FingerprintVerifier.h"

// Answers as it is told, for tests.
class ScriptedFingerprintVerifier final : public FingerprintVerifier {
public:
    Error unavailable;
    Verdict verdict = Verdict::Match;
    bool holdUntilCancelled = false;
    int verifications = 0;
    QString lastPrompt;

    Error availability() override { return unavailable; }
    void verify(const QString& prompt, Done done) override;
    void cancel() override;

private:
    // Filled only by a held check; empty means cancel() has nothing to answer.
    Done m_pending;
};
