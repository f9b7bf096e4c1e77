#pragma once

#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

#include "framework/core/ArrayExtensions.h"

namespace Korvel::Framework {

// An element that makes its own copy: `x.Clone()`, or `p->Clone()` for a
// pointer-like element, giving a new element of the list's type.
template <class T>
concept SelfCloning = requires(const T& item) {
    { item.Clone() } -> std::convertible_to<T>;
} || requires(const T& item) {
    { item->Clone() } -> std::convertible_to<T>;
};

// Operations on lists (std::vector). The element access ones behave as
// ArrayExtensions' (std::out_of_range on an empty list); IsOutOfBounds and
// IsNullOrEmpty take any indexed list, by pointer where "no list" is possible.
class ListExtensions {
public:
    template <IndexedList L>
    static decltype(auto) First(L& l) { return ArrayExtensions::First(l); }
    template <IndexedList L>
    static decltype(auto) Last(L& l) { return ArrayExtensions::Last(l); }
    template <IndexedList L>
    static decltype(auto) GetClamp(L& l, int index) { return ArrayExtensions::GetClamp(l, index); }
    template <IndexedList L>
    static decltype(auto) GetLoop(L& l, int index) { return ArrayExtensions::GetLoop(l, index); }
    template <IndexedList L, class V>
    static void SetLoop(L& l, int index, V&& item) { ArrayExtensions::SetLoop(l, index, std::forward<V>(item)); }
    template <IndexedList L>
    static int GetLoopIndex(const L& l, int index) { return ArrayExtensions::GetLoopIndex(l, index); }
    template <IndexedList L>
    static decltype(auto) GetRandom(L& l) { return ArrayExtensions::GetRandom(l); }

    // Longer lists lose their tail from `newSize` on; shorter ones get room for
    // `newSize` elements first, then `defaultValue` until they are that long.
    template <class T>
    static void Resize(std::vector<T>& l, std::size_t newSize, const T& defaultValue) {
        if (l.size() > newSize) {
            l.erase(l.begin() + static_cast<std::ptrdiff_t>(newSize), l.end());
            return;
        }
        if (l.capacity() < newSize) l.reserve(newSize);
        while (l.size() < newSize) l.push_back(defaultValue);
    }

    // Throws std::out_of_range for an index outside the list.
    template <IndexedList L>
    static void Swap(L& l, int indexA, int indexB) {
        std::size_t a = ArrayExtensions::CheckedIndex(l.size(), indexA, "Swap");
        std::size_t b = ArrayExtensions::CheckedIndex(l.size(), indexB, "Swap");
        using std::swap;
        swap(l[a], l[b]);
    }

    // Fisher-Yates from the end, with a new clock-seeded general-purpose
    // generator for each call (lists need no secret order; see ArrayExtensions
    // for the cryptographic one).
    template <IndexedList L>
    static void Shuffle(L& l) {
        if (l.size() < 2) return;
        auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        std::mt19937_64 generator(static_cast<std::uint64_t>(ticks));
        for (std::size_t n = l.size(); n > 1;) {
            std::size_t k = std::uniform_int_distribution<std::size_t>(0, n - 1)(generator);
            --n;
            using std::swap;
            swap(l[k], l[n]);
        }
    }

    template <IndexedList L>
    static bool IsOutOfBounds(const L* l, int index) {
        return !l || index < 0 || static_cast<std::size_t>(index) >= l->size();
    }
    template <IndexedList L>
    static bool IsOutOfBounds(const L& l, int index) { return IsOutOfBounds(&l, index); }

    template <IndexedList L>
    static bool IsNullOrEmpty(const L* l) { return !l || l->size() == 0; }
    template <IndexedList L>
    static bool IsNullOrEmpty(const L& l) { return l.size() == 0; }

    // A new list of each element's own copy, in order. An empty pointer-like
    // element stays empty: there is nothing to copy.
    template <SelfCloning T>
    static std::vector<T> Clone(const std::vector<T>& l) {
        std::vector<T> copy;
        copy.reserve(l.size());
        for (const T& item : l) {
            if constexpr (requires { item.Clone(); }) {
                copy.push_back(item.Clone());
            } else {
                copy.push_back(item ? T(item->Clone()) : T(nullptr));
            }
        }
        return copy;
    }
};

}  // namespace Korvel::Framework
