/*
 * Keeps elements last in, first out: after Push(a) and Push(b), TryPop yields b, then a.
 */
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/core/IPoolStackProxy.h"

namespace Korvel::Framework {

// The inactive stack for one thread: a vector used from its end.
template <class T>
class PoolStackProxy final : public IPoolStackProxy<T> {
public:
    PoolStackProxy() = default;
    explicit PoolStackProxy(int defaultCapacity) {
        // A negative capacity cast to size_t would become enormous and make reserve throw, so zero
        // and below reserve nothing.
        if (defaultCapacity > 0) m_Stack.reserve(static_cast<size_t>(defaultCapacity));
    }

    int Count() const override { return static_cast<int>(m_Stack.size()); }
    void Clear() override { m_Stack.clear(); }
    // Linear scan using T's operator==, so the cost grows with Count().
    bool Contains(const T& item) const override { return std::find(m_Stack.begin(), m_Stack.end(), item) != m_Stack.end(); }
    void Push(T item) override { m_Stack.push_back(std::move(item)); }
    bool TryPop(T& result) override {
        if (m_Stack.empty()) {
            // An empty stack still overwrites the caller's previous value.
            result = T{};
            return false;
        }
        result = std::move(m_Stack.back());
        m_Stack.pop_back();
        return true;
    }

private:
    std::vector<T> m_Stack;
};

}  // namespace Korvel::Framework
