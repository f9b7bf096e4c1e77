// Skeleton files to SkeletonData: every value checked, every name resolved to
// an index, every problem reported with the file and the path to the value.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/ContentError.h"
#include "engine/Resources.h"
#include "engine/render/Texture.h"
#include "skeleton/SkeletonContent.h"

namespace Skeleton {

namespace {

using Json = nlohmann::json;
using Engine::Vec2;

// Larger files are not skeletons anyone wrote; refusing them keeps a hostile
// file from making us read gigabytes.
constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;

// Where in a file a value stands, such as bones[2].parent, built up as the reader descends. It
// holds only a pointer to the file name, so that string must outlive every Place made from it.
struct Place {
    const std::string* file = nullptr;
    std::string path;

    // The root has an empty path, so a top-level key is written without a leading dot.
    Place At(std::string_view key) const { return {file, path.empty() ? std::string(key) : path + "." + std::string(key)}; }
    Place At(size_t index) const { return {file, path + "[" + std::to_string(index) + "]"}; }
    // Being noreturn, a failed check ends the reading at once, and the callers go on as if the
    // value were good without an else branch.
    [[noreturn]] void Fail(const std::string& problem) const { throw Engine::ContentError(*file, path, problem); }
};

std::string KindOf(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a bool";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    if (v.is_number()) return "a number";
    return "an unusable value";
}

// Rejects keys outside the known set, so a misspelt optional key such as "rotatoin" is reported
// instead of silently leaving the default. Callers confirm that the value is an object first,
// because it.key() works only on objects.
void CheckKeys(const Json& object, std::initializer_list<const char*> known, const Place& at) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) continue;
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        at.Fail("unknown key '" + it.key() + "' (expected one of: " + list + ")");
    }
}

// Gives the value back so that a caller can check it and bind it in one expression.
const Json& ExpectObject(const Json& v, const Place& at) {
    if (!v.is_object()) at.Fail("expected an object, got " + KindOf(v));
    return v;
}

const Json& ExpectList(const Json& v, const Place& at) {
    if (!v.is_array()) at.Fail("expected a list, got " + KindOf(v));
    return v;
}

float ReadFloat(const Json& v, const Place& at) {
    if (!v.is_number()) at.Fail("expected a number, got " + KindOf(v));
    // Read as a double first, so that a number such as 1e39 can be reported as too large for a
    // float before it is narrowed.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        at.Fail("number " + v.dump() + " is out of range");
    return static_cast<float>(d);
}

std::string ReadName(const Json& v, const Place& at) {
    if (!v.is_string()) at.Fail("expected a name, got " + KindOf(v));
    std::string s = v.get<std::string>();
    if (s.empty()) at.Fail("a name may not be empty");
    return s;
}

// Takes a list of between `min` and `max` numbers, both included. `shape` only words the error
// message; a bad element is reported with its own index by ReadFloat.
std::vector<float> ReadNumbers(const Json& v, size_t min, size_t max, const char* shape, const Place& at) {
    if (!v.is_array() || v.size() < min || v.size() > max) at.Fail(std::string("expected ") + shape + ", got " + v.dump());
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(ReadFloat(v[i], at.At(i)));
    return out;
}

Vec2 ReadVec2(const Json& v, const Place& at) {
    auto n = ReadNumbers(v, 2, 2, "[x, y]", at);
    return {n[0], n[1]};
}

// Accepts both letter cases and gives -1 for any other character, which ReadColor uses to reject
// the string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Engine::Color ReadColor(const Json& v, const Place& at) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // Alpha starts at 1, so a colour written with six digits is opaque.
        float channel[4] = {0, 0, 0, 1};
        // Each step takes one pair of digits, and i = 1, 3, 5, 7 map to channels 0 to 3 through i
        // / 2. In "#ff8000" the pairs are 255, 128 and 0, giving 1, about 0.502 and 0. The first
        // bad digit ends the loop.
        for (size_t i = 1; ok && i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) at.Fail("expected a colour as \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        return {channel[0], channel[1], channel[2], channel[3]};
    }
    // Numbers in a list are used as written, not divided by 255, so full red is [1, 0, 0].
    auto n = ReadNumbers(v, 3, 4, "a colour [r, g, b, a], [r, g, b] or \"#rrggbbaa\"", at);
    return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

// The value under `key`, or nullptr.
const Json* Find(const Json& object, const char* key) {
    // A key holding null is found and yields a pointer to a null value, so callers can tell it
    // from an absent key. The pointer leads into `object` and lives no longer than it does.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Builds one SkeletonData from a parsed document, turning names into indices as it goes. Meant for
// a single Read, since the atlas path and cache stay in the members. It keeps a reference to the
// file name, which must outlive it.
class Reader {
public:
    explicit Reader(const std::string& file) : _file(file) {}

    // The order of the calls matters because names are looked up in what has been read so far:
    // slots need bones and attachments, skins need slots and attachments, and animations need
    // bones. The order of the keys in the file plays no part.
    std::unique_ptr<SkeletonData> Read(const Json& root) {
        const Place top{&_file, ""};
        ExpectObject(root, top);
        CheckKeys(root, {"atlas", "bones", "slots", "attachments", "skins", "animations"}, top);
        _data = std::make_unique<SkeletonData>();
        // Only the path is noted here. The atlas is loaded when an attachment without its own
        // "atlas" needs it, and a failure is then reported at this place.
        if (const Json* atlas = Find(root, "atlas")) {
            _atlasPlace = top.At("atlas");
            _atlasPath = ReadName(*atlas, _atlasPlace);
        }
        if (const Json* bones = Find(root, "bones")) ReadBones(*bones, top.At("bones"));
        if (const Json* attachments = Find(root, "attachments")) ReadAttachments(*attachments, top.At("attachments"));
        if (const Json* slots = Find(root, "slots")) ReadSlots(*slots, top.At("slots"));
        // Called even when the file has no "skins", because the default skin has to be added in
        // any case.
        ReadSkins(Find(root, "skins"), top.At("skins"));
        if (const Json* animations = Find(root, "animations")) ReadAnimations(*animations, top.At("animations"));
        return std::move(_data);
    }

private:
    // A bone joins the list only once it is complete, so FindBone sees just the bones before it.
    // That one lookup catches duplicates and also rejects a parent that comes later or is the bone
    // itself.
    void ReadBones(const Json& list, const Place& at) {
        ExpectList(list, at);
        for (size_t i = 0; i < list.size(); ++i) {
            const Place here = at.At(i);
            const Json& b = ExpectObject(list[i], here);
            CheckKeys(b, {"name", "parent", "position", "rotation", "scale"}, here);
            BoneData bone;
            bone.name = RequireName(b, here);
            if (_data->FindBone(bone.name) >= 0) here.At("name").Fail("a second bone named '" + bone.name + "'");
            // A null parent means the same as none: the bone keeps BoneData's initial parent
            // value.
            if (const Json* parent = Find(b, "parent"); parent && !parent->is_null()) {
                const std::string name = ReadName(*parent, here.At("parent"));
                bone.parent = _data->FindBone(name);
                if (bone.parent < 0)
                    here.At("parent").Fail("no bone '" + name + "' before this one (parents come before their children)");
            }
            if (const Json* v = Find(b, "position")) bone.position = ReadVec2(*v, here.At("position"));
            if (const Json* v = Find(b, "rotation")) bone.rotation = ReadFloat(*v, here.At("rotation"));
            if (const Json* v = Find(b, "scale")) bone.scale = ReadVec2(*v, here.At("scale"));
            _data->bones.push_back(std::move(bone));
        }
    }

    // The JSON library keeps object keys sorted by default, so attachment indices follow the names
    // in sorted order and not their order in the file.
    void ReadAttachments(const Json& object, const Place& at) {
        ExpectObject(object, at);
        for (auto it = object.begin(); it != object.end(); ++it) {
            const Place here = at.At(it.key());
            const Json& a = ExpectObject(it.value(), here);
            CheckKeys(a, {"atlas", "region", "offset", "rotation", "size"}, here);
            AttachmentData attachment;
            attachment.name = it.key();
            if (attachment.name.empty()) here.Fail("a name may not be empty");

            // Each path below either sets this or fails, so it is not null once the chain is done.
            // An attachment's own atlas takes precedence over the skeleton's.
            Engine::Sprite* atlas = nullptr;
            if (const Json* path = Find(a, "atlas")) atlas = LoadAtlas(ReadName(*path, here.At("atlas")), here.At("atlas"));
            else if (!_atlasPath.empty()) atlas = LoadAtlas(_atlasPath, _atlasPlace);
            else here.Fail("no atlas: give the attachment or the skeleton an \"atlas\"");
            attachment.atlas = atlas;

            const Engine::Rect whole = atlas->rect();
            // Without a "region" the attachment shows the whole atlas sprite. Regions are measured
            // from the sprite's corner, not the texture's.
            Engine::Rect region{0, 0, whole.w, whole.h};
            if (const Json* r = Find(a, "region")) {
                auto n = ReadNumbers(*r, 4, 4, "[x, y, width, height] in pixels", here.At("region"));
                region = {n[0], n[1], n[2], n[3]};
                // Width and height must be above zero, while a region that touches the sprite's
                // edge is accepted: x 96 and width 32 fit a sprite 128 wide.
                if (!(region.w > 0) || !(region.h > 0) || region.x < 0 || region.y < 0 || region.x + region.w > whole.w ||
                    region.y + region.h > whole.h)
                    here.At("region").Fail("region " + r->dump() + " does not lie inside the atlas sprite's " +
                                           Number(whole.w) + "x" + Number(whole.h) + " pixels");
            }
            // Moves the region from the sprite's pixels to the texture's, which the drawer divides
            // by the texture size. A sprite at (100, 50) with a region at (10, 20) gives (110,
            // 70).
            attachment.region = {whole.x + region.x, whole.y + region.y, region.w, region.h};
            // The default size in skeleton units: a region 200 pixels wide at 100 pixels per unit
            // is 2 units wide. An explicit "size" replaces it and leaves the region alone.
            attachment.size = {region.w / atlas->pixelsPerUnit(), region.h / atlas->pixelsPerUnit()};
            if (const Json* v = Find(a, "size")) attachment.size = ReadVec2(*v, here.At("size"));
            if (const Json* v = Find(a, "offset")) attachment.offset = ReadVec2(*v, here.At("offset"));
            if (const Json* v = Find(a, "rotation")) attachment.rotation = ReadFloat(*v, here.At("rotation"));
            _data->attachments.push_back(std::move(attachment));
        }
    }

    // The order of this list becomes the painting order, since the drawer walks the slots by
    // index. Skins also store their entries by this index.
    void ReadSlots(const Json& list, const Place& at) {
        ExpectList(list, at);
        for (size_t i = 0; i < list.size(); ++i) {
            const Place here = at.At(i);
            const Json& s = ExpectObject(list[i], here);
            CheckKeys(s, {"name", "bone", "attachment", "color"}, here);
            SlotData slot;
            slot.name = RequireName(s, here);
            if (_data->FindSlot(slot.name) >= 0) here.At("name").Fail("a second slot named '" + slot.name + "'");
            const Json* bone = Find(s, "bone");
            if (!bone) here.Fail("a slot needs a \"bone\"");
            const std::string boneName = ReadName(*bone, here.At("bone"));
            slot.bone = _data->FindBone(boneName);
            if (slot.bone < 0) here.At("bone").Fail("no bone '" + boneName + "'");
            // Without the key the slot keeps SlotData's initial attachment; a null goes through
            // AttachmentIndex and becomes HIDDEN.
            if (const Json* a = Find(s, "attachment")) slot.attachment = AttachmentIndex(*a, here.At("attachment"));
            if (const Json* c = Find(s, "color")) slot.color = ReadColor(*c, here.At("color"));
            _data->slots.push_back(std::move(slot));
        }
    }

    // HIDDEN for null, else the index of a named attachment.
    int AttachmentIndex(const Json& v, const Place& at) {
        if (v.is_null()) return SkinData::HIDDEN;
        const std::string name = ReadName(v, at);
        const int index = _data->FindAttachment(name);
        if (index < 0) at.Fail("no attachment '" + name + "'");
        return index;
    }

    // Takes a pointer because a missing "skins" object is allowed. The default skin is put in
    // first, so it exists whatever the file says.
    void ReadSkins(const Json* object, const Place& at) {
        SkinData fallback;
        fallback.name = SkeletonData::DEFAULT_SKIN;
        // With each entry UNSET, the default skin changes nothing and ResolveAttachment goes on to
        // the slot's own attachment.
        fallback.slotAttachments.assign(_data->slots.size(), SkinData::UNSET);
        _data->skins.push_back(std::move(fallback));
        if (!object) return;
        ExpectObject(*object, at);
        for (auto it = object->begin(); it != object->end(); ++it) {
            const Place here = at.At(it.key());
            if (it.key().empty()) here.Fail("a name may not be empty");
            const Json& entries = ExpectObject(it.value(), here);
            SkinData skin;
            skin.name = it.key();
            // A skin lists only the slots it changes. The others stay UNSET and fall back to the
            // default skin, whereas an explicit null hides the slot.
            skin.slotAttachments.assign(_data->slots.size(), SkinData::UNSET);
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                const int slot = _data->FindSlot(e.key());
                if (slot < 0) here.At(e.key()).Fail("no slot '" + e.key() + "'");
                skin.slotAttachments[static_cast<size_t>(slot)] = AttachmentIndex(e.value(), here.At(e.key()));
            }
            // The default skin keeps index 0, whether written or not.
            if (skin.name == SkeletonData::DEFAULT_SKIN) _data->skins[0] = std::move(skin);
            else _data->skins.push_back(std::move(skin));
        }
    }

    // Reads the bones first, because the time of the last key is both the default duration and the
    // lower limit for a written one.
    void ReadAnimations(const Json& object, const Place& at) {
        ExpectObject(object, at);
        for (auto it = object.begin(); it != object.end(); ++it) {
            const Place here = at.At(it.key());
            if (it.key().empty()) here.Fail("a name may not be empty");
            const Json& a = ExpectObject(it.value(), here);
            CheckKeys(a, {"duration", "bones"}, here);
            Animation animation;
            animation.name = it.key();
            // Shared by all bones and channels of this animation: a translation ending at 1.5 s
            // and a rotation ending at 2 s leave 2 here.
            float lastKey = 0;
            if (const Json* bones = Find(a, "bones")) {
                const Place bonesAt = here.At("bones");
                ExpectObject(*bones, bonesAt);
                for (auto b = bones->begin(); b != bones->end(); ++b) {
                    const Place boneAt = bonesAt.At(b.key());
                    const Json& channels = ExpectObject(b.value(), boneAt);
                    CheckKeys(channels, {"translation", "rotation", "scale"}, boneAt);
                    BoneTimelines timelines;
                    // Object keys stand for bone names here, so a name that no bone has is an
                    // error and not a track to ignore.
                    timelines.bone = _data->FindBone(b.key());
                    if (timelines.bone < 0) boneAt.Fail("no bone '" + b.key() + "'");
                    if (const Json* k = Find(channels, "translation"))
                        timelines.translation = ReadKeys<Vec2>(*k, boneAt.At("translation"), lastKey);
                    if (const Json* k = Find(channels, "rotation"))
                        timelines.rotation = ReadKeys<float>(*k, boneAt.At("rotation"), lastKey);
                    if (const Json* k = Find(channels, "scale"))
                        timelines.scale = ReadKeys<Vec2>(*k, boneAt.At("scale"), lastKey);
                    animation.bones.push_back(std::move(timelines));
                }
            }
            animation.duration = lastKey;
            if (const Json* d = Find(a, "duration")) {
                animation.duration = ReadFloat(*d, here.At("duration"));
                if (animation.duration < 0) here.At("duration").Fail("a duration may not be negative");
                // A duration longer than the last key is allowed: the last values are held until
                // it ends or the loop wraps. A shorter one would leave keys that are never
                // reached.
                if (lastKey > animation.duration)
                    here.At("duration").Fail("keys run to " + Number(lastKey) + " s, past the duration of " +
                                             Number(animation.duration) + " s");
            }
            _data->animations.push_back(std::move(animation));
        }
    }

    // Reads one channel's keys, with V being float for rotation and Vec2 for translation and
    // scale. `lastKey` is only ever raised, so the caller can pass the same variable for every
    // channel.
    template <class V>
    Timeline<V> ReadKeys(const Json& list, const Place& at, float& lastKey) {
        ExpectList(list, at);
        Timeline<V> keys;
        for (size_t i = 0; i < list.size(); ++i) {
            const Place here = at.At(i);
            const Json& k = ExpectObject(list[i], here);
            CheckKeys(k, {"time", "value", "curve"}, here);
            Key<V> key;
            const Json* time = Find(k, "time");
            const Json* value = Find(k, "value");
            if (!time || !value) here.Fail("a key needs a \"time\" and a \"value\"");
            key.time = ReadFloat(*time, here.At("time"));
            if (key.time < 0) here.At("time").Fail("a key's time may not be negative");
            // Equal times are refused as well, since sampling divides by the gap between
            // neighbouring keys. The first key may stand at any time from 0 on.
            if (!keys.empty() && !(key.time > keys.back().time))
                here.At("time").Fail("key times must increase: " + Number(key.time) + " s comes after " +
                                     Number(keys.back().time) + " s");
            // Has to be decided at compile time, because a float cannot be assigned from ReadVec2
            // and the unused branch must not be compiled.
            if constexpr (std::is_same_v<V, float>) key.value = ReadFloat(*value, here.At("value"));
            else key.value = ReadVec2(*value, here.At("value"));
            if (const Json* c = Find(k, "curve")) {
                // The type is tested before get, so a curve that is not a string reaches the
                // message below instead of raising the library's own type error.
                const std::string curve = c->is_string() ? c->get<std::string>() : std::string();
                if (curve == "linear") key.curve = Curve::Linear;
                else if (curve == "stepped") key.curve = Curve::Stepped;
                else here.At("curve").Fail("expected \"linear\" or \"stepped\", got " + c->dump());
            }
            lastKey = std::max(lastKey, key.time);
            keys.push_back(key);
        }
        return keys;
    }

    // For lists, where the name is a field of the entry. Attachments, skins and animations take
    // theirs from the object key.
    std::string RequireName(const Json& object, const Place& at) {
        const Json* name = Find(object, "name");
        if (!name) at.Fail("missing \"name\"");
        return ReadName(*name, at.At("name"));
    }

    // Looks each path up once per file, so attachments sharing an atlas get the same sprite. Only
    // successful loads are remembered, as a failure ends the reading. The cached pointers are not
    // owned here.
    Engine::Sprite* LoadAtlas(const std::string& path, const Place& at) {
        if (auto it = _atlases.find(path); it != _atlases.end()) return it->second;
        // Resources reports a malformed atlas itself; here it only has to be refused.
        Engine::Sprite* sprite = Engine::Resources::LoadAsset<Engine::Sprite>(path);
        if (!sprite || !sprite->texture()) at.Fail("atlas '" + path + "' is not a sprite that loads");
        _atlases.emplace(path, sprite);
        return sprite;
    }

    // Stream formatting keeps messages short: 0.5 prints as 0.5, where std::to_string would give
    // 0.500000.
    static std::string Number(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    const std::string& _file;
    std::unique_ptr<SkeletonData> _data;
    std::string _atlasPath;
    Place _atlasPlace;
    std::map<std::string, Engine::Sprite*> _atlases;
};

// Parses the text and turns a syntax error into a ContentError that carries a line and a column.
Json Parse(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The library counts bytes; people count lines and columns.
        const size_t at = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
        // Both counts start at 1. With line breaks at offsets 4 and 9 and the error at offset 12,
        // the line is 3, lineStart is 10 and the column is 3. Columns count bytes, so a multi-byte
        // character takes up several.
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        // The library's message opens with its own position, which the ContentError already gives,
        // so the text up to the colon after "column" is cut. If that wording is not found, the
        // message stays whole.
        std::string problem = e.what();
        if (size_t column = problem.find("column "); column != std::string::npos)
            if (size_t colon = problem.find(": ", column); colon != std::string::npos) problem = problem.substr(colon + 2);
        throw Engine::ContentError(file, line, at - lineStart + 1, problem);
    }
}

}  // namespace

// Goes from text to checked data, and reports syntax errors, bad values and broken rules alike as
// ContentError. `fileName` is used only to label those errors; no file is opened.
std::unique_ptr<SkeletonData> ParseSkeleton(std::string_view json, const std::string& fileName) {
    std::unique_ptr<SkeletonData> data = Reader(fileName).Read(Parse(json, fileName));
    try {
        data->Check();  // what the reader enforced, once more, so the two cannot drift apart unnoticed
    } catch (const std::invalid_argument& e) {
        // Check names the offending part in its message but knows no path in the file, so the path
        // is left empty.
        throw Engine::ContentError(fileName, "", e.what());
    }
    return data;
}

// Reads the file whole and parses it, naming it in errors by its normalised path with forward
// slashes. The caller owns the result.
std::unique_ptr<SkeletonData> LoadSkeletonFile(const std::filesystem::path& file, std::string_view assetPath) {
    const std::string name = file.lexically_normal().generic_string();
    std::error_code ec;
    // The overload with an error code does not throw, so a missing file becomes a ContentError
    // like the other failures. The size is tested before any content is read into memory.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw Engine::ContentError(name, "", "cannot read the file: " + ec.message());
    if (size > MAX_FILE_BYTES) throw Engine::ContentError(name, "", "the file is too large for a skeleton");
    // Binary mode prevents newline translation, so the offsets behind the reported columns match
    // the bytes on disk.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Engine::ContentError(name, "", "cannot read the file");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::unique_ptr<SkeletonData> data = ParseSkeleton(text, name);
    // The object is named after the asset path it was requested by, not the file's location on
    // disk.
    data->SetName(std::string(assetPath));
    return data;
}

}  // namespace Skeleton
