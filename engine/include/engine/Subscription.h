#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace Engine {

namespace detail {

// What a subscription points back to: the shared state of one listener list.
// The list owns it; a subscription only watches it, so a list that is gone
// first leaves the subscription nothing to do.
class SubscriptionSource {
public:
    virtual void Drop(uint64_t entry) = 0;
    virtual bool Holds(uint64_t entry) const = 0;

protected:
    ~SubscriptionSource() = default;
};

// Entry numbers are unique in the process, so a subscription never drops an
// entry that another subscription made, even one equal by owner and method.
inline uint64_t NextSubscriptionEntry() {
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace detail

// Holds one listener on one list and takes it off again when it is destroyed
// or reset. Its owner keeps it as a member, so the listener cannot outlive the
// object it calls. Moving hands the entry over; it cannot be copied, since two
// holders of one entry would disagree about when it ends.
//
// It reads as empty (false) when it holds nothing: made empty, moved from,
// reset, its entry removed another way, or its list gone.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SubscriptionSource> source, uint64_t entry)
        : _source(std::move(source)), _entry(entry) {}

    Subscription(Subscription&& other) noexcept
        : _source(std::move(other._source)), _entry(std::exchange(other._entry, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _source = std::move(other._source);
            _entry = std::exchange(other._entry, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    ~Subscription() { Reset(); }

    // Takes the listener off now. A post that is already running still calls
    // it if it comes later in that post (the list's rule for removal).
    void Reset() {
        if (_entry != 0) {
            if (auto source = _source.lock()) source->Drop(_entry);
        }
        _source.reset();
        _entry = 0;
    }

    explicit operator bool() const {
        if (_entry == 0) return false;
        auto source = _source.lock();
        return source && source->Holds(_entry);
    }

private:
    std::weak_ptr<detail::SubscriptionSource> _source;
    uint64_t _entry = 0;
};

}  // namespace Engine
