#pragma once

namespace Korvel::Framework {

// The inactive stack of an ObjectPool: last in, first out.
template <class T>
class IPoolStackProxy {
public:
    virtual ~IPoolStackProxy() = default;

    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual bool Contains(const T& item) const = 0;
    virtual void Push(T item) = 0;
    // False, with `result` set to an empty T, when the stack is empty.
    virtual bool TryPop(T& result) = 0;
};

}  // namespace Korvel::Framework
