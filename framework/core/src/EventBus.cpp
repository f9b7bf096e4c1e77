/*
 * Gives each constructed bus a distinct id from an atomic counter starting at 1.
 */
#include "framework/core/EventBus.h"

#include <atomic>

namespace Korvel::Framework {

namespace {
std::atomic<uint64_t> s_nextBusId{1};
}  // namespace

EventBus::EventBus() : _id(s_nextBusId.fetch_add(1, std::memory_order_relaxed)) {}

}  // namespace Korvel::Framework
