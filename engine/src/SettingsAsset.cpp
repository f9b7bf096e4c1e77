/*
 * Builds a settings asset from its JSON description: the type name picks the class through the
 * component registry, then the new object binds its own fields from the optional "fields" object.
 */
#include "engine/SettingsAsset.h"

#include "ContentInternal.h"

namespace Engine {

SettingsAsset::~SettingsAsset() = default;

const char* SettingsAsset::typeName() const { return "Engine.SettingsAsset"; }

namespace ContentDetail {

std::unique_ptr<Object> MakeSettingsAsset(const Json& description, const std::string& file, std::string_view path) {
    Place top{&file, ""};
    CheckKeys(description, {"type", "fields"}, top);
    std::string type = ReadString(description.at("type"), top.At("type"));
    std::unique_ptr<SettingsAsset> asset = ComponentRegistry::CreateSettingsAsset(type);
    // An unregistered type comes back null; it is reported at the "type" key, before the pointer
    // is used.
    if (!asset) top.At("type").Fail("unknown settings asset type '" + type + "'");
    asset->SetName(std::string(path));
    if (auto fields = description.find("fields"); fields != description.end()) {
        // Settings assets stand alone: other assets by path, but no ids to refer to.
        JsonFieldReader reader(file, ReadOptions{});
        reader.Read(*fields, "fields", [&](FieldVisitor& v) { asset->BindFields(v); });
    }
    return asset;
}

}  // namespace ContentDetail
}  // namespace Engine
