#pragma once

#include <unordered_map>
#include <utility>

#include "framework/core/CollectionPool.h"

namespace Korvel::Framework {

// The process-wide pool of empty maps from TKey to TValue (hashed: clearing
// keeps the buckets for the next user).
template <class TKey, class TValue>
class DictionaryPool : public CollectionPool<std::unordered_map<TKey, TValue>, std::pair<const TKey, TValue>> {};

}  // namespace Korvel::Framework
