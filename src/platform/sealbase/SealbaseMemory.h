#pragma once

// SQLite's memory, wiped when it is given back: the page cache and statement buffers hold
// decrypted records, and a plain free() would leave them in the heap after the lock.
namespace SealbaseMemory {

// Makes SQLite allocate through the wiping allocator. Must run before SQLite is first
// initialised; later calls (and a call after SQLite started elsewhere) change nothing.
// Answers whether the allocator is in use.
bool install();

} // namespace SealbaseMemory
