#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/Log.h"

namespace Korvel::Framework {

template <class T>
class ObjectPool;

// Gives one element back to its pool when disposed or when it goes out of
// scope, whichever comes first: it releases at most once. Moving it hands the
// duty on. The pool must outlive it.
template <class T>
class PooledObject {
public:
    PooledObject() = default;
    PooledObject(T toReturn, ObjectPool<T>* pool)
        : m_ToReturn(std::move(toReturn)), m_Pool(pool), _releasePending(pool != nullptr) {}
    PooledObject(PooledObject&& other) noexcept
        : m_ToReturn(std::move(other.m_ToReturn)),
          m_Pool(std::exchange(other.m_Pool, nullptr)),
          _releasePending(std::exchange(other._releasePending, false)) {}
    PooledObject& operator=(PooledObject&& other) {
        if (this != &other) {
            Dispose();
            m_ToReturn = std::move(other.m_ToReturn);
            m_Pool = std::exchange(other.m_Pool, nullptr);
            _releasePending = std::exchange(other._releasePending, false);
        }
        return *this;
    }
    PooledObject(const PooledObject&) = delete;
    PooledObject& operator=(const PooledObject&) = delete;

    // A destructor must not throw: an exception from the pool's release action
    // is written to the error log here. Call Dispose to receive it instead.
    ~PooledObject() {
        try {
            Dispose();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("releasing a pooled object failed: ") + e.what());
        } catch (...) {
            Engine::Log::Error("releasing a pooled object failed");
        }
    }

    void Dispose() {
        if (std::exchange(_releasePending, false)) m_Pool->Release(m_ToReturn);
    }

    const T& value() const { return m_ToReturn; }
    // Equal when both the elements and the pools are equal.
    bool operator==(const PooledObject& other) const { return m_ToReturn == other.m_ToReturn && m_Pool == other.m_Pool; }
    size_t Hash() const {
        size_t hash = std::hash<T>{}(m_ToReturn) * 397;
        if (m_Pool) hash ^= std::hash<const void*>{}(m_Pool);
        return hash;
    }

private:
    T m_ToReturn{};
    ObjectPool<T>* m_Pool = nullptr;
    bool _releasePending = false;
};

}  // namespace Korvel::Framework

template <class T>
struct std::hash<Korvel::Framework::PooledObject<T>> {
    size_t operator()(const Korvel::Framework::PooledObject<T>& pooled) const { return pooled.Hash(); }
};
