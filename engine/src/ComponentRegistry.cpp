/*
 * Maps content type names to factories, so that objects can be made from a name. Components and
 * settings assets share one table and therefore one set of names, and every lookup goes through
 * Find.
 */
#include "engine/ComponentRegistry.h"

#include <map>
#include <stdexcept>

#include "engine/Component.h"
#include "engine/FieldVisitor.h"
#include "engine/SettingsAsset.h"
#include "engine/Transform.h"

namespace Engine {

namespace {
// One of the two factories is set, according to the kind registered. The type_info pointer can be
// kept because such objects live until the program ends.
struct Entry {
    const std::type_info* type;
    ComponentRegistry::ComponentFactory component = nullptr;
    ComponentRegistry::SettingsFactory settings = nullptr;
};

// Filled at start-up, read on the main thread afterwards.
std::map<std::string, Entry, std::less<>>& Table() {
    // Built on first use, so a registration made during static initialization finds a ready table.
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

void Add(std::string_view name, Entry entry) {
    if (name.empty()) throw std::logic_error("a content type needs a name");
    // emplace leaves an existing entry alone: registering the same name and type again keeps the
    // first factory, while another type under that name throws.
    auto [it, added] = Table().emplace(std::string(name), entry);
    if (!added && *it->second.type != *entry.type)
        throw std::logic_error("content type name '" + std::string(name) + "' is already registered for " +
                               TypeDisplayName(*it->second.type));
}

const Entry* Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}
}  // namespace

void ComponentRegistry::RegisterComponentFactory(std::string_view name, const std::type_info& type, ComponentFactory factory) {
    Add(name, Entry{&type, factory, nullptr});
}

void ComponentRegistry::RegisterSettingsFactory(std::string_view name, const std::type_info& type, SettingsFactory factory) {
    Add(name, Entry{&type, nullptr, factory});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    const Entry* e = Find(typeName);
    // A name registered for a settings asset has no component factory and gives nullptr, just like
    // an unknown name.
    return e && e->component ? e->component() : nullptr;
}

std::unique_ptr<SettingsAsset> ComponentRegistry::CreateSettingsAsset(std::string_view typeName) {
    const Entry* e = Find(typeName);
    return e && e->settings ? e->settings() : nullptr;
}

bool ComponentRegistry::IsRegistered(std::string_view typeName) { return Find(typeName) != nullptr; }

bool ComponentRegistry::IsRegisteredAs(std::string_view typeName, const std::type_info& type) {
    const Entry* e = Find(typeName);
    return e && *e->type == type;
}

void RegisterBuiltInComponents() { ComponentRegistry::Register<Transform>("Engine.Transform"); }

}  // namespace Engine
