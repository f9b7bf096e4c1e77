#pragma once

#include <memory>

namespace Korvel::Framework {

// A plain (non-engine) object of which the process has one, made with T's
// public default constructor on first use and kept until exit.
template <class T>
class Singleton {
public:
    static T& Instance() {
        if (s_Instance == nullptr) s_Instance = std::make_unique<T>();
        return *s_Instance;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> s_Instance;
};

}  // namespace Korvel::Framework
