/*
 * Hands SQLite a set of malloc-based allocation methods that cleanse each block before it is
 * freed, and installs them once per process.
 */
#include "platform/sealbase/SealbaseMemory.h"

#include "platform/foundation/Logging.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {
void* wipingMalloc(int size) {
    return std::malloc(static_cast<std::size_t>(size));
}

void wipingFree(void* block) {
    if (!block)
        return;
    // The usable size can exceed what SQLite asked for, and SQLite may use that slack (see
    // blockSize), so the whole block is cleansed.
    OPENSSL_cleanse(block, malloc_usable_size(block));
    std::free(block);
}

// Never realloc(): a moved block would leave its old bytes behind unwiped.
void* wipingRealloc(void* block, int size) {
    if (!block)
        return wipingMalloc(size);
    const std::size_t held = malloc_usable_size(block);
    if (static_cast<std::size_t>(size) <= held)
        return block;
    // On failure the old block stays allocated and untouched, as SQLite expects of a failed
    // resize.
    void* moved = std::malloc(static_cast<std::size_t>(size));
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, held);
    wipingFree(block);
    return moved;
}

int blockSize(void* block) {
    return block ? static_cast<int>(malloc_usable_size(block)) : 0;
}

int roundUp(int size) {
    // Rounds up to a multiple of 8: 13 gives 20 & ~7 = 16, and 16 stays 16.
    return (size + 7) & ~7;
}

int start(void*) {
    return SQLITE_OK;
}

void stop(void*) {}

const sqlite3_mem_methods WipingMethods{wipingMalloc, wipingFree, wipingRealloc, blockSize,
                                        roundUp,      start,      stop,          nullptr};
} // namespace

bool SealbaseMemory::install() {
    static const bool installed = [] {
        // sqlite3_config refuses this once SQLite is initialised; the static keeps that first
        // answer for later calls.
        const int result = sqlite3_config(SQLITE_CONFIG_MALLOC, &WipingMethods);
        if (result != SQLITE_OK)
            qCWarning(lcSealbase) << "SQLite started before its memory could be made to wipe itself:" << result;
        return result == SQLITE_OK;
    }();
    return installed;
}
