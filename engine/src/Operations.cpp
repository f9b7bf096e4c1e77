#include "engine/Operations.h"

#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace Engine::Operations {

namespace {
struct Entry {
    bool (*accepts)(const Object*);
    Call call;
};
std::map<std::string, std::vector<Entry>, std::less<>>& Table() {
    static std::map<std::string, std::vector<Entry>, std::less<>> table;
    return table;
}
const Call* Own(const Object* target, const std::vector<Entry>& entries) {
    // The latest registration for the most derived class is not known here;
    // the last registered entry that takes the object wins, so a subclass
    // registered after its base overrides it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->accepts(target)) return &it->call;
    return nullptr;
}
}  // namespace

void RegisterCall(std::string_view name, bool (*accepts)(const Object*), Call call) {
    auto& entries = Table()[std::string(name)];
    for (const Entry& e : entries)
        if (e.accepts == accepts) return;  // registered twice at start-up: keep the first
    entries.push_back({accepts, std::move(call)});
}

const Call* Find(Object* target, std::string_view name, Object** receiver) {
    if (!target) return nullptr;
    auto& table = Table();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    if (const Call* call = Own(target, it->second)) {
        if (receiver) *receiver = target;
        return call;
    }
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
        for (auto& c : object->components()) {
            if (c->isDestroyPending()) continue;
            if (const Call* call = Own(c.get(), it->second)) {
                if (receiver) *receiver = c.get();
                return call;
            }
        }
    }
    return nullptr;
}

}  // namespace Engine::Operations
