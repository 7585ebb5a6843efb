#pragma once

#include <functional>

// The thread that runs the application's event loop, where user-facing work and most
// deliveries happen. Without a QCoreApplication there is no such thread: work runs at once
// on the calling thread.
namespace MainThread {

// True on the application's thread; false when there is no application.
bool isCurrent();

// Queues `block` to the main thread, to run after the caller's current event.
void post(std::function<void()> block);

// Runs `block` at once when already on the main thread, else queues it there.
void run(std::function<void()> block);

} // namespace MainThread
