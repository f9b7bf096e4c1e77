#pragma once

#include <climits>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"

namespace Korvel::Framework {

// Extension operations are static members of a class named after what they
// extend, with that object as the first argument:
//     ArrayExtensions::GetLoop(items, -1);  TransformExtensions::SetScale(t, 2);
// Operations on scene objects and components take the engine's raw pointers
// (use at once, as usual) and throw std::invalid_argument for a null one.

// Anything indexed from 0 to size() - 1: std::vector, std::array, std::deque...
template <class L>
concept IndexedList = requires(L& list, std::size_t i) {
    { list.size() } -> std::convertible_to<std::size_t>;
    list[i];
};

// An element type whose default value means "nothing": pointers, handles,
// shared pointers.
template <class T>
concept NullableReference = std::copy_constructible<T> && std::is_constructible_v<T, std::nullptr_t>;

// Operations on arrays: fixed-length sequences (usually std::vector; nothing
// here changes the length). On an empty array First, Last, GetClamp, GetLoop,
// SetLoop, GetLoopIndex and GetRandom throw std::out_of_range.
class ArrayExtensions {
public:
    template <IndexedList A>
    static decltype(auto) First(A& a) {
        RequireElements(a.size(), "First");
        return a[0];
    }

    template <IndexedList A>
    static decltype(auto) Last(A& a) {
        RequireElements(a.size(), "Last");
        return a[a.size() - 1];
    }

    // `index` clamped to 0 .. count - 1.
    template <IndexedList A>
    static decltype(auto) GetClamp(A& a, int index) {
        RequireElements(a.size(), "GetClamp");
        if (index < 0) return a[0];
        std::size_t i = static_cast<std::size_t>(index);
        return a[i < a.size() ? i : a.size() - 1];
    }

    template <IndexedList A>
    static decltype(auto) GetLoop(A& a, int index) {
        return a[static_cast<std::size_t>(GetLoopIndex(a, index))];
    }

    template <IndexedList A, class V>
    static void SetLoop(A& a, int index, V&& item) {
        a[static_cast<std::size_t>(GetLoopIndex(a, index))] = std::forward<V>(item);
    }

    // `index` wrapped into 0 .. count - 1: -1 is the last element, count the first.
    template <IndexedList A>
    static int GetLoopIndex(const A& a, int index) {
        RequireElements(a.size(), "GetLoopIndex");
        return LoopIndex(a.size(), index);
    }

    // The element at Engine::Random::Range(0, count).
    template <IndexedList A>
    static decltype(auto) GetRandom(A& a) {
        RequireElements(a.size(), "GetRandom");
        int count = a.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(a.size());
        return a[static_cast<std::size_t>(Engine::Random::Range(0, count))];
    }

    // The element, or empty (nullptr, an empty handle) when `index` is outside the array.
    template <class T>
        requires NullableReference<T>
    static T GetTry(const std::vector<T>& a, int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= a.size()) return T(nullptr);
        return a[static_cast<std::size_t>(index)];
    }

    // A new array of `size` elements: the old ones where they exist, then
    // `defaultValue`. The array passed in is never changed; at its own length
    // the result is an equal copy.
    template <class T>
    static std::vector<T> Resize(const std::vector<T>& a, std::size_t size, const T& defaultValue) {
        if (size == a.size()) return a;
        std::vector<T> resized;
        resized.reserve(size);
        for (std::size_t i = 0; i < size; ++i) resized.push_back(i < a.size() ? a[i] : defaultValue);
        return resized;
    }

    // Throws std::out_of_range for an index outside the array.
    template <IndexedList A>
    static void SwapElements(A& a, int index0, int index1) {
        std::size_t i = CheckedIndex(a.size(), index0, "SwapElements");
        std::size_t j = CheckedIndex(a.size(), index1, "SwapElements");
        using std::swap;
        swap(a[i], a[j]);
    }

    // Fisher-Yates from the end with draws from a new cryptographically strong
    // source for each call (see DrawBelow), for arrays of any length.
    template <IndexedList A>
    static void Shuffle(A& a) {
        if (a.size() < 2) return;
        SecureSource source;
        for (std::size_t n = a.size(); n > 1;) {
            std::size_t k = DrawBelow(n, [&source] { return source.NextByte(); });
            --n;
            using std::swap;
            swap(a[k], a[n]);
        }
    }

    // k uniform in 0 .. n - 1 from random bytes, by rejection. Up to 255 one
    // byte b is drawn at a time until b < n * floor(255 / n), and k = b mod n.
    // Larger n take the same rule over 2, 4 or 8 bytes read as one big-endian
    // number b with 65535, 2^32 - 1 or 2^64 - 1 in place of 255: the fewest
    // bytes whose largest value reaches n. Throws std::invalid_argument for n = 0.
    static std::size_t DrawBelow(std::size_t n, const std::function<std::uint8_t()>& nextByte);

    // `index` (any int) wrapped into 0 .. count - 1; count must not be 0.
    static int LoopIndex(std::size_t count, int index);

private:
    friend class ListExtensions;

    // The system's cryptographic random bytes (getrandom, else /dev/urandom);
    // throws std::runtime_error when neither can be read rather than fall back
    // to anything weaker.
    class SecureSource {
    public:
        std::uint8_t NextByte();

    private:
        std::uint8_t _buffer[64] {};
        std::size_t _next = sizeof(_buffer);
    };

    static void RequireElements(std::size_t count, const char* operation) {
        if (count == 0) throw std::out_of_range(std::string(operation) + ": the collection is empty");
    }
    static std::size_t CheckedIndex(std::size_t count, int index, const char* operation) {
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            throw std::out_of_range(std::string(operation) + ": index " + std::to_string(index) +
                                    " is outside a collection of " + std::to_string(count));
        return static_cast<std::size_t>(index);
    }
};

}  // namespace Korvel::Framework
