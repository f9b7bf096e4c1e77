#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/ConcurrentPoolStackProxy.h"
#include "framework/core/IPoolStackProxy.h"
#include "framework/core/PoolArgumentError.h"
#include "framework/core/PoolStackProxy.h"
#include "framework/core/PooledObject.h"

namespace Korvel::Framework {

template <class T>
class ListPool;

// Keeps released elements on a stack and hands them out again instead of
// making new ones. T is a reference-like value (a smart pointer, a handle, a
// pointer): copyable, comparable with ==, and "empty" when value-initialised.
//
// Only the inactive stack of a `concurrent` pool is safe for several threads;
// the actions run on the calling thread and must be safe there themselves. A
// pool does not notice an element released twice: give each back once.
template <class T>
class ObjectPool {
public:
    using PooledObject = Framework::PooledObject<T>;
    using CreateAction = std::function<T()>;
    using ElementAction = std::function<void(const T&)>;

    // The `defaultCapacity` that asks for no initial capacity.
    static constexpr int k_UnsetCapacityValue = -1;

    // Throws PoolArgumentError for `maxSize` 0, or for a custom
    // `defaultCapacity` on a concurrent pool, and PoolMissingArgumentError
    // without `actionCreate`, checked in that order.
    explicit ObjectPool(CreateAction actionCreate, ElementAction actionOnGet = {}, ElementAction actionOnRelease = {},
                        bool concurrent = false, bool collectionCheck = true, int defaultCapacity = k_UnsetCapacityValue,
                        uint32_t maxSize = 10000) {
        if (maxSize == 0) throw PoolArgumentError("Limit must be greater than 0", "maxSize");
        if (defaultCapacity != k_UnsetCapacityValue && concurrent)
            throw PoolArgumentError("Concurrent pool variant can't have custom default capacity.", "defaultCapacity");
        if (concurrent)
            m_PoolStack = std::make_unique<ConcurrentPoolStackProxy<T>>();
        else if (defaultCapacity == k_UnsetCapacityValue)
            m_PoolStack = std::make_unique<PoolStackProxy<T>>();
        else
            m_PoolStack = std::make_unique<PoolStackProxy<T>>(defaultCapacity);
        if (!actionCreate) throw PoolMissingArgumentError("actionCreate");
        m_ActionCreate = std::move(actionCreate);
        m_ActionOnGet = std::move(actionOnGet);
        m_ActionOnRelease = std::move(actionOnRelease);
        m_MaxSize = maxSize;
        m_CollectionCheck = collectionCheck;
    }
    virtual ~ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Makes `count` elements and releases each (so the release action runs,
    // and elements beyond the size limit are not kept).
    void PreWarm(int count) {
        for (int i = 0; i < count; ++i) Release(Make());
    }

    // The top of the inactive stack, or a new element when it is empty.
    T Get() {
        T element{};
        if (!m_PoolStack->TryPop(element)) element = Make();
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    // As Get, with a guard that gives `v` back when it is disposed or destroyed.
    PooledObject Get(T& v) {
        v = Get();
        return PooledObject(v, this);
    }

    // Hands out the topmost inactive element that passes `pred`, without making
    // one. The elements above it keep their place on the stack, but in reverse
    // order among themselves.
    template <class Pred>
    bool TryGet(Pred&& pred, T& result) {
        result = T{};
        bool found = false;
        std::shared_ptr<std::vector<T>> skipped = ListPool<T>::Get();
        T candidate{};
        bool holding = false;
        try {
            while (m_PoolStack->TryPop(candidate)) {
                holding = true;
                if (pred(static_cast<const T&>(candidate))) {
                    result = std::move(candidate);
                    holding = false;
                    found = true;
                    break;
                }
                skipped->push_back(std::move(candidate));
                holding = false;
            }
        } catch (...) {
            // A test that throws must not lose the elements taken off for it.
            PushBack(*skipped);
            if (holding) m_PoolStack->Push(std::move(candidate));
            ListPool<T>::Release(skipped);
            throw;
        }
        PushBack(*skipped);
        ListPool<T>::Release(skipped);
        if (!found) return false;
        if (m_ActionOnGet) m_ActionOnGet(result);
        return true;
    }

    // Runs the release action, then keeps the element unless the inactive
    // stack is full; an element not kept is left as it is (not destroyed, and
    // still counted in CountAll). Threads releasing into a concurrent pool at
    // once may each see room, so it can keep a few more than the limit.
    void Release(const T& element) {
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        if (static_cast<uint32_t>(CountInactive()) < m_MaxSize) m_PoolStack->Push(element);
    }

    // Forgets the inactive elements without any action on them and restarts
    // CountAll; elements handed out before and released later are kept again,
    // so CountActive can then fall below 0.
    void Clear() {
        m_PoolStack->Clear();
        _countAll.store(0, std::memory_order_relaxed);
    }

    // Elements made since construction or the last Clear.
    int32_t CountAll() const { return _countAll.load(std::memory_order_relaxed); }
    int32_t CountActive() const { return CountAll() - CountInactive(); }
    int32_t CountInactive() const { return m_PoolStack->Count(); }

private:
    T Make() {
        T element = m_ActionCreate();
        _countAll.fetch_add(1, std::memory_order_relaxed);
        return element;
    }

    void PushBack(std::vector<T>& elements) {
        for (T& element : elements) m_PoolStack->Push(std::move(element));
        elements.clear();
    }

    CreateAction m_ActionCreate;
    ElementAction m_ActionOnGet;
    ElementAction m_ActionOnRelease;
    uint32_t m_MaxSize = 0;
    std::unique_ptr<IPoolStackProxy<T>> m_PoolStack;
    bool m_CollectionCheck = true;
    // Atomic only so that a concurrent pool making elements on several threads
    // counts them all; on one thread it is a plain counter.
    std::atomic<int32_t> _countAll{0};
};

}  // namespace Korvel::Framework

// TryGet borrows its temporary list from ListPool, which is itself built on
// ObjectPool; included last so that either header can be included first.
#include "framework/core/ListPool.h"
