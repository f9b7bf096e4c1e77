#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/ComponentRegistry.h"

namespace Engine {

class FieldVisitor;

// A plain data object (not a component) that content lists hold by type: each
// entry of a std::vector<std::unique_ptr<Base>> field names its own type,
//     "steps": [{"type": "Demo.Wait", "seconds": 1}, {"type": "Demo.Say", "text": "hi"}]
// and is made from that name, then bound field by field like any record.
// Give the class its name with ENGINE_CONTENT_RECORD(Dotted.Name) and register
// it with ContentRecords::Register<T>() at start-up.
class ContentRecord {
public:
    virtual ~ContentRecord() = default;
    virtual const char* typeName() const = 0;
    virtual void BindFields(FieldVisitor&) {}
};

#define ENGINE_CONTENT_RECORD(NAME) ENGINE_TYPE_NAME(NAME)

namespace ContentRecords {

using Factory = std::unique_ptr<ContentRecord> (*)();

// Registering a name again for the same class does nothing; for another class
// it throws std::logic_error.
void RegisterFactory(std::string_view name, const std::type_info& type, Factory factory);

template <class T>
void Register() {
    static_assert(std::is_base_of_v<ContentRecord, T> && std::is_default_constructible_v<T>);
    RegisterFactory(T::TYPE_NAME, typeid(T), []() -> std::unique_ptr<ContentRecord> { return std::make_unique<T>(); });
}

// A new record of that type, or nullptr when the name is not registered.
std::unique_ptr<ContentRecord> Create(std::string_view typeName);

// The registered names whose records `accepts` takes, for messages.
std::vector<std::string> NamesAccepted(bool (*accepts)(const ContentRecord*));

}  // namespace ContentRecords
}  // namespace Engine
