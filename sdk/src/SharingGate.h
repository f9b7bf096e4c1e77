#pragma once

// Analytics and attribution traffic waits here for the player's data-sharing
// answer; private to the SDK.

#include <cstddef>
#include <functional>

namespace Korvel::SharingGate {

// Past this many held sends the oldest are dropped (they are usage data, not
// the player's).
constexpr size_t MAX_HELD = 256;

// Sharing allowed: `send` runs now, on the calling thread. Undecided: it is
// kept for the answer. Refused: it is dropped. Any thread.
void Send(std::function<void()> send);
// The answer came: a yes runs every held send in order, a no drops them.
void Release();
void Drop();
size_t heldCount();

}  // namespace Korvel::SharingGate
