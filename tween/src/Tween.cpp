// Making tweens and delayed calls, and the package-wide operations.

#include <cmath>
#include <memory>

#include "Internal.h"
#include "tween/Tween.h"

namespace Tween {

namespace Detail {

Handle CreateValue(ValueSetup& setup) {
    Table& table = Table::instance();
    const uint32_t slot = table.Create(Kind::Value);
    Node& n = table.at(slot);
    n.target = setup.target;
    n.write = setup.write;
    n.binding = setup.binding;
    // Moved rather than copied, so the caller's setup can't be used again for its write function.
    n.freeWrite = std::move(setup.freeWrite);
    n.components = static_cast<uint8_t>(setup.components);
    for (int i = 0; i < setup.components; ++i) {
        n.from[i] = setup.from[i];
        n.to[i] = setup.to[i];
    }
    // Written so that negative and NaN durations also become 0.
    n.duration = setup.duration > 0 ? setup.duration : 0.0;
    return Handle(table.RefOf(slot));
}

}  // namespace Detail

// Uses a node with no values, just a duration and an action. RunPass skips a node during the frame
// that made it, so even a zero delay isn't run by that frame's passes.
Handle DelayedCall(float seconds, std::function<void()> call, Clock clock) {
    Detail::Table& table = Detail::Table::instance();
    const uint32_t slot = table.Create(Detail::Kind::Call);
    Detail::Node& n = table.at(slot);
    n.duration = seconds > 0 ? seconds : 0.0;
    n.clock = clock;
    n.action = Detail::MakeCallback(std::move(call));
    return Handle(table.RefOf(slot));
}

void KillAll() { Detail::Table::instance().KillAll(); }
// Unlike KillAll, this drops live tweens without running their kill callbacks.
void Reset() { Detail::Table::instance().Reset(); }
void Shutdown() { Detail::Table::instance().Shutdown(); }
size_t liveCount() { return Detail::Table::instance().liveCount(); }
// Outside a callback this falls back to the current unscaled time.
double CallbackDueTime() { return Detail::Table::instance().dueTime(); }

}  // namespace Tween
