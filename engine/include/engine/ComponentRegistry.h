#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class Component;
class SettingsAsset;

// Gives a component or settings asset class its content type name: a static
// TYPE_NAME and the typeName() override, both from one dotted name written
// bare, e.g. `ENGINE_COMPONENT(Demo.Mover)`. Leaves the class body public.
#define ENGINE_TYPE_NAME(NAME)                     \
public:                                            \
    static constexpr const char* TYPE_NAME = #NAME; \
    const char* typeName() const override { return TYPE_NAME; }
#define ENGINE_COMPONENT(NAME) ENGINE_TYPE_NAME(NAME)
#define ENGINE_SETTINGS_ASSET(NAME) ENGINE_TYPE_NAME(NAME)

// Content type names to the classes they make. Content files name component and
// settings asset types ("Demo.Mover"); the loader makes them here.
//
// Registration is explicit: each library has one function that registers its
// types (the engine's is RegisterBuiltInComponents below; the game's would be
// Game::RegisterComponents), and the program calls each once at start-up before
// loading content. Self-registering static objects are not used on purpose: a
// static library's object file that nothing refers to is left out of the link,
// and its registrations would silently vanish with it.
class ComponentRegistry {
public:
    using ComponentFactory = std::unique_ptr<Component> (*)();
    using SettingsFactory = std::unique_ptr<SettingsAsset> (*)();

    // Registering a name again for the same class does nothing; for another
    // class it throws std::logic_error.
    template <class T>
    static void Register(std::string_view name) {
        static_assert(std::is_default_constructible_v<T>, "registered types are made from content without arguments");
        if constexpr (std::is_base_of_v<SettingsAsset, T>)
            RegisterSettingsFactory(name, typeid(T), []() -> std::unique_ptr<SettingsAsset> { return std::make_unique<T>(); });
        else
            RegisterComponentFactory(name, typeid(T), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
    }
    // For a class that names itself with ENGINE_COMPONENT / ENGINE_SETTINGS_ASSET.
    template <class T>
    static void Register() {
        Register<T>(T::TYPE_NAME);
    }

    // A new, unattached instance, or nullptr for a name not registered (or
    // registered as the other kind).
    static std::unique_ptr<Component> Create(std::string_view typeName);
    static std::unique_ptr<SettingsAsset> CreateSettingsAsset(std::string_view typeName);
    static bool IsRegistered(std::string_view typeName);
    // True when `typeName` makes exactly `type` (not a base or another class).
    static bool IsRegisteredAs(std::string_view typeName, const std::type_info& type);

    static void RegisterComponentFactory(std::string_view name, const std::type_info& type, ComponentFactory factory);
    static void RegisterSettingsFactory(std::string_view name, const std::type_info& type, SettingsFactory factory);
};

// The engine's own content types (the transform). Content::Initialise calls it.
void RegisterBuiltInComponents();

}  // namespace Engine
