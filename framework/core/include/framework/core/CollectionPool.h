#pragma once

#include <memory>
#include <stdexcept>

#include "framework/core/ObjectPool.h"

namespace Korvel::Framework {

// One process-wide pool of empty collections of one type, for temporary use:
// take one, fill it, give it back. A collection is cleared when it is given
// back (it keeps its allocation), so every collection handed out is empty.
// Main thread only.
template <class TCollection, class TItem>
class CollectionPool {
public:
    using Element = std::shared_ptr<TCollection>;

    static Element Get() { return Pool().Get(); }
    static PooledObject<Element> Get(Element& value) { return Pool().Get(value); }
    // Throws std::invalid_argument for an empty pointer, which must not be handed out later.
    static void Release(const Element& toRelease) { Pool().Release(toRelease); }

private:
    static ObjectPool<Element>& Pool() {
        static ObjectPool<Element> s_Pool(
            [] { return std::make_shared<TCollection>(); }, {},
            [](const Element& collection) {
                if (!collection) throw std::invalid_argument("an empty collection pointer cannot be given back to its pool");
                collection->clear();
            },
            false, true, ObjectPool<Element>::k_UnsetCapacityValue, 10000);
        return s_Pool;
    }
};

}  // namespace Korvel::Framework
