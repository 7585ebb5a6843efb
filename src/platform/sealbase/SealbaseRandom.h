#pragma once

#include <cstddef>

// The one source of random bytes for salts, file identities, nonces and transaction marks.
// A failure is reported, never papered over with zeros.
namespace SealbaseRandom {
bool fill(unsigned char* out, std::size_t size);
// Makes every later fill fail (tests of the failure paths); false restores it.
void setFailingForTesting(bool failing);
} // namespace SealbaseRandom
