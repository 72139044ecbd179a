#pragma once

#include <chrono>
#include <functional>

#include "engine/waitable_flag.h"

// Waiting on the UI thread the way a modal loop waits: the thread's message
// loop runs meanwhile, so the windows keep painting and the navigation
// core's events and the task messages are handled, and the thread sleeps
// between messages instead of waking every few milliseconds to look.
// Whatever ends the wait either arrives as a message (the core's events do)
// or wakes the loop from its own thread (RunLoopUntilSet does that for a
// flag another thread sets).
//
// UI thread only. Handlers run nested inside the wait, as they do inside a
// message box: a caller must expect what it reads to change meanwhile (the
// disc may even be closed by a handler).

// Runs the loop until `done()` answers true or `limit` has passed. `done`
// is asked first, then after each pump of all the messages waiting (so
// nothing posted before the awaited message is left behind it) and when
// the limit is reached. True when it answered true.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs the loop until another thread sets `flag`; returns at once when it is
// set already. The flag must stay set, once set, until this returns.
void RunLoopUntilSet(const WaitableFlag& flag);
