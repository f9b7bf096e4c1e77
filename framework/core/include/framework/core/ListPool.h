#pragma once

#include <vector>

#include "framework/core/CollectionPool.h"

namespace Korvel::Framework {

// The process-wide pool of empty lists of T.
template <class T>
class ListPool : public CollectionPool<std::vector<T>, T> {};

}  // namespace Korvel::Framework
