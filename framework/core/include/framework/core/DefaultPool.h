#pragma once

#include <memory>

#include "framework/core/ObjectPool.h"

namespace Korvel::Framework {

// A pool of plain objects made with their parameterless constructor. The pool
// and its users share each element.
template <class T>
class DefaultPool : public ObjectPool<std::shared_ptr<T>> {
public:
    DefaultPool()
        : ObjectPool<std::shared_ptr<T>>([] { return std::make_shared<T>(); }, {}, {}, false, true,
                                         ObjectPool<std::shared_ptr<T>>::k_UnsetCapacityValue, 10000) {}
};

}  // namespace Korvel::Framework
