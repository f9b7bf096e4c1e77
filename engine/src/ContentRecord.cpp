/*
 * Keeps a process-wide table from type names to factories, through which content records are
 * created by name.
 */
#include "engine/ContentRecord.h"

#include <map>
#include <stdexcept>
#include <typeindex>

namespace Engine::ContentRecords {

namespace {
struct Entry {
    std::type_index type;
    Factory factory;
};
std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}
}  // namespace

// Registering the same class again under its name changes nothing and keeps the first factory;
// another class under that name throws.
void RegisterFactory(std::string_view name, const std::type_info& type, Factory factory) {
    auto& table = Table();
    if (auto it = table.find(name); it != table.end()) {
        if (it->second.type == std::type_index(type)) return;
        throw std::logic_error("content record type '" + std::string(name) + "' is already registered for another class");
    }
    table.emplace(std::string(name), Entry{std::type_index(type), factory});
}

// An unknown name gives null, not an exception.
std::unique_ptr<ContentRecord> Create(std::string_view typeName) {
    auto& table = Table();
    auto it = table.find(typeName);
    return it == table.end() ? nullptr : it->second.factory();
}

// Builds one throwaway record per entry to ask accepts about it; the map's order makes the result
// sorted by name.
std::vector<std::string> NamesAccepted(bool (*accepts)(const ContentRecord*)) {
    std::vector<std::string> names;
    for (auto& [name, entry] : Table()) {
        auto sample = entry.factory();
        if (accepts(sample.get())) names.push_back(name);
    }
    return names;
}

}  // namespace Engine::ContentRecords
