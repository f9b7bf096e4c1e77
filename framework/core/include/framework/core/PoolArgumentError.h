#pragma once

#include <stdexcept>
#include <string>

namespace Korvel::Framework {

// A pool constructor argument that cannot be used. what() is the message
// alone; argumentName() names the argument.
class PoolArgumentError : public std::invalid_argument {
public:
    PoolArgumentError(const std::string& message, std::string argumentName)
        : std::invalid_argument(message), _argumentName(std::move(argumentName)) {}

    const std::string& argumentName() const { return _argumentName; }

private:
    std::string _argumentName;
};

// A required pool constructor argument that was left empty.
class PoolMissingArgumentError : public PoolArgumentError {
public:
    explicit PoolMissingArgumentError(const std::string& argumentName)
        : PoolArgumentError("Value cannot be empty: " + argumentName, argumentName) {}
};

}  // namespace Korvel::Framework
