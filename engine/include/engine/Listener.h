#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Subscription.h"

namespace Engine {

// A callable bound to an owner and one of its methods (or to a free function).
// Two listeners are equal when owner and method are equal, so a fresh wrapper of
// the same owner and method removes an earlier registration.
template <class... Args>
class ListenerList;

template <class... Args>
class Listener {
public:
    Listener() = default;

    template <class T>
    static Listener Bind(T* owner, void (T::*method)(Args...)) {
        Listener l;
        if (!owner || !method) return l;
        l._owner = owner;
        l.SetKey(&method, sizeof(method));
        l._fn = [owner, method](Args... a) { (owner->*method)(a...); };
        return l;
    }
    template <class T>
    static Listener Bind(const T* owner, void (T::*method)(Args...) const) {
        Listener l;
        if (!owner || !method) return l;
        l._owner = owner;
        l.SetKey(&method, sizeof(method));
        l._fn = [owner, method](Args... a) { (owner->*method)(a...); };
        return l;
    }
    static Listener Bind(void (*function)(Args...)) {
        Listener l;
        if (!function) return l;
        l.SetKey(&function, sizeof(function));
        l._fn = function;
        return l;
    }
    // A lambda or other callable with an explicit identity: equal to any
    // listener made with the same owner and key.
    static Listener Make(const void* owner, const void* key, std::function<void(Args...)> fn) {
        Listener l;
        if (!fn) return l;
        l._owner = owner;
        l.SetKey(&key, sizeof(key));
        l._fn = std::move(fn);
        return l;
    }

    explicit operator bool() const { return static_cast<bool>(_fn); }
    void operator()(Args... a) const { _fn(a...); }
    bool operator==(const Listener& o) const {
        return _fn && o._fn && _owner == o._owner && _keySize == o._keySize &&
               std::memcmp(_key.data(), o._key.data(), _keySize) == 0;
    }
    const void* owner() const { return _owner; }

private:
    friend class ListenerList<Args...>;

    void SetKey(const void* bytes, size_t n) {
        static_assert(sizeof(void (Listener::*)()) <= 16);
        _keySize = n <= _key.size() ? n : _key.size();
        std::memcpy(_key.data(), bytes, _keySize);
    }

    std::function<void(Args...)> _fn;
    const void* _owner = nullptr;
    std::array<unsigned char, 16> _key{};
    size_t _keySize = 0;
    // Set on entries made by ListenerList::Listen: which subscription owns the
    // entry. Not part of equality.
    uint64_t _entry = 0;
};

// An immutable sequence of listeners replaced as a whole on every change
// (compare-and-swap, so adds and removes from other threads are not lost).
// Invoking runs over the sequence as it stood when the invocation began; an
// exception from a listener ends the invocation and reaches the caller.
//
// Two ways to join: Listen hands back a Subscription that takes the listener
// off when it is destroyed (what components use, kept as a member); Add and
// Remove are the plain operations, Remove taking a fresh wrapper of the same
// owner and method.
template <class... Args>
class ListenerList {
public:
    using ListenerType = Listener<Args...>;
    using Sequence = std::vector<ListenerType>;

    ListenerList() : _state(std::make_shared<State>()) {}
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    void Add(const ListenerType& l) {
        if (!l) return;
        _state->Append(l);
    }
    void Remove(const ListenerType& l) {
        if (!l) return;
        _state->Replace([&](const Sequence& old) -> std::shared_ptr<Sequence> {
            for (size_t i = old.size(); i-- > 0;) {
                if (old[i] == l) return Without(old, i);
            }
            return nullptr;  // not there: nothing changes
        });
    }

    // Adds the listener and returns the subscription that removes exactly this
    // entry again. An empty listener adds nothing and yields an empty one.
    [[nodiscard]] Subscription Listen(const ListenerType& l) {
        if (!l) return {};
        ListenerType entry = l;
        entry._entry = detail::NextSubscriptionEntry();
        _state->Append(entry);
        return Subscription(_state, entry._entry);
    }
    template <class T>
    [[nodiscard]] Subscription Listen(T* owner, void (T::*method)(Args...)) {
        return Listen(ListenerType::Bind(owner, method));
    }
    template <class T>
    [[nodiscard]] Subscription Listen(const T* owner, void (T::*method)(Args...) const) {
        return Listen(ListenerType::Bind(owner, method));
    }

    void Invoke(Args... a) const {
        std::shared_ptr<const Sequence> snapshot = _state->list.load();
        for (const ListenerType& l : *snapshot) l(a...);
    }
    bool empty() const { return _state->list.load()->empty(); }
    size_t count() const { return _state->list.load()->size(); }
    std::shared_ptr<const Sequence> snapshot() const { return _state->list.load(); }

private:
    static std::shared_ptr<Sequence> Without(const Sequence& old, size_t i) {
        auto next = std::make_shared<Sequence>(old);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        return next;
    }

    // Shared with the subscriptions (weakly), so one that outlives the list
    // finds it gone instead of touching freed memory.
    struct State final : detail::SubscriptionSource {
        State() : list(std::make_shared<const Sequence>()) {}

        template <class F>
        void Replace(F make) {
            std::shared_ptr<const Sequence> old = list.load();
            for (;;) {
                std::shared_ptr<const Sequence> next = make(*old);
                if (!next) return;
                if (list.compare_exchange_weak(old, next)) return;
            }
        }
        void Append(const ListenerType& l) {
            Replace([&](const Sequence& old) {
                auto next = std::make_shared<Sequence>(old);
                next->push_back(l);
                return next;
            });
        }
        void Drop(uint64_t entry) override {
            Replace([&](const Sequence& old) -> std::shared_ptr<Sequence> {
                for (size_t i = old.size(); i-- > 0;) {
                    if (old[i]._entry == entry) return Without(old, i);
                }
                return nullptr;
            });
        }
        bool Holds(uint64_t entry) const override {
            for (const ListenerType& l : *list.load()) {
                if (l._entry == entry) return true;
            }
            return false;
        }

        std::atomic<std::shared_ptr<const Sequence>> list;
    };

    std::shared_ptr<State> _state;
};

}  // namespace Engine
