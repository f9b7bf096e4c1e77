#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

// Content that cannot be used: a file that is missing or unreadable, a JSON
// syntax error, or a value that does not fit what the code expects. The message
// always names the file and the place, so it can be printed as it is:
//   "<file>:<line>:<column>: <problem>"   for JSON syntax errors
//   "<file>: <field path>: <problem>"     for everything else, e.g.
//   "scenes/Game.json: objects[2].components[0].fields.speed: expected a number, got a string"
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& place, const std::string& problem)
        : std::runtime_error(file + ": " + (place.empty() ? std::string() : place + ": ") + problem), _file(file) {}
    ContentError(const std::string& file, size_t line, size_t column, const std::string& problem)
        : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + problem),
          _file(file) {}

    const std::string& file() const { return _file; }

private:
    std::string _file;
};

}  // namespace Engine
