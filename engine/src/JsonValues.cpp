// Plain values in content files: checked conversions from JSON, with messages
// that say what was expected and what was found; and reading files.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

#include "ContentInternal.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/SettingsAsset.h"

namespace Engine::ContentDetail {

// Words for error messages. Whole and fractional numbers share one name, because the messages
// about them print the number itself where the difference matters.
std::string KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "an unusable value";
    }
}

// Stops at the first key that is not in known. Keys that are known but absent are not reported.
void CheckKeys(const Json& object, std::initializer_list<const char*> known, const Place& at) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        at.Fail("unknown key '" + it.key() + "' (expected one of: " + list + ")");
    }
}

// Only true and false count; 0, 1 and "true" are refused.
bool ReadBool(const Json& value, const Place& at) {
    if (!value.is_boolean()) at.Fail("expected true or false, got " + KindOf(value));
    return value.get<bool>();
}

// Judges the number by its value, not its spelling: 3.0 gives 3, while 3.5 is refused. An int fits
// exactly in a double, so nothing is lost on the way.
int ReadInt(const Json& value, const Place& at) {
    if (!value.is_number()) at.Fail("expected a whole number, got " + KindOf(value));
    double d = value.get<double>();
    if (value.is_number_integer() && !value.is_number_unsigned()) d = static_cast<double>(value.get<int64_t>());
    if (std::floor(d) != d) at.Fail("expected a whole number, got " + value.dump());
    // Must come before the cast, since converting a double outside int's range is undefined
    // behaviour. Infinity passes the whole-number test and is caught here.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        at.Fail("number " + value.dump() + " is out of range");
    return static_cast<int>(d);
}

double ReadDouble(const Json& value, const Place& at) {
    if (!value.is_number()) at.Fail("expected a number, got " + KindOf(value));
    double d = value.get<double>();
    // JSON text cannot spell infinity or NaN, but a Json value built in memory can hold them.
    if (!std::isfinite(d)) at.Fail("number " + value.dump() + " is out of range");
    return d;
}

float ReadFloat(const Json& value, const Place& at) {
    double d = ReadDouble(value, at);
    // A double such as 1e39 is finite yet above the largest float, about 3.4e38, so it is refused
    // before narrowing.
    if (std::fabs(d) > std::numeric_limits<float>::max()) at.Fail("number " + value.dump() + " is out of range");
    return static_cast<float>(d);
}

std::string ReadString(const Json& value, const Place& at) {
    if (!value.is_string()) at.Fail("expected a string, got " + KindOf(value));
    return value.get<std::string>();
}

namespace {
// The numbers of a list of `min` to `max` numbers.
std::vector<float> Numbers(const Json& value, size_t min, size_t max, const char* what, const Place& at) {
    // For [1, 2, 3] where two numbers are wanted the message reads "expected [x, y], got a list of
    // 3". A bad element is reported at its own index.
    if (!value.is_array() || value.size() < min || value.size() > max)
        at.Fail(std::string("expected ") + what + ", got " +
                (value.is_array() ? "a list of " + std::to_string(value.size()) : KindOf(value)));
    std::vector<float> out;
    for (size_t i = 0; i < value.size(); ++i) out.push_back(ReadFloat(value[i], at.At(i)));
    return out;
}

// Returns -1 for anything that is not a hex digit, which ReadColor uses to detect bad input.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Vec2 ReadVec2(const Json& value, const Place& at) {
    auto n = Numbers(value, 2, 2, "[x, y]", at);
    return {n[0], n[1]};
}

Vec3 ReadVec3(const Json& value, const Place& at) {
    auto n = Numbers(value, 2, 3, "[x, y, z] or [x, y]", at);
    // A two-number list is accepted, with z set to 0.
    return {n[0], n[1], n.size() > 2 ? n[2] : 0.0f};
}

// Takes hex text or a list of numbers. "#ff8000" gives ff = 15 * 16 + 15 = 255, so 1.0, then 80 =
// 128, so about 0.502, then 0, with alpha left at 1. Numbers in a list are used as they are,
// without being limited to 0..1.
Color ReadColor(const Json& value, const Place& at) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float channel[4] = {0, 0, 0, 1};
        // i runs over 1, 3, 5 and perhaps 7, so i / 2 gives channels 0 to 3. The accepted lengths
        // are odd, which keeps s[i + 1] inside the string.
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) at.Fail("expected a colour as \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        return {channel[0], channel[1], channel[2], channel[3]};
    }
    auto n = Numbers(value, 3, 4, "a colour [r, g, b, a], [r, g, b] or \"#rrggbbaa\"", at);
    return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

Json WriteVec2(Vec2 v) { return Json::array({v.x, v.y}); }
Json WriteVec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json WriteColor(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }

namespace {
// Whether normalising could change the path: a "." or ".." part or an empty
// one (doubled or trailing slash). Content paths almost never have any.
bool MayNeedNormalising(std::string_view path) {
    // One leading slash marks an absolute path and must not be mistaken for an empty first part.
    size_t start = path.starts_with('/') ? 1 : 0;
    // The bound includes path.size() so that a trailing slash is seen: in "a/b/" the last part
    // starts at 4, the end, and is empty. For "a/b" start goes 0, 2, 4 and the loop ends with
    // false.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

// Called for every asset a scene names; normalising builds the path anew part
// by part, so plain paths (the usual case) are taken as they are.
std::string DisplayName(const std::filesystem::path& file) {
    if (!MayNeedNormalising(file.native())) return file.native();
    return file.lexically_normal().generic_string();
}

// Both kinds of library error are turned into ContentError, so callers get the file name and
// handle a single exception type.
Json ParseJson(const std::string& text, const std::string& file) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The library counts bytes; people count lines and columns.
        size_t at = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
        size_t line = 1, lineStart = 0;
        for (size_t i = 0; i < at; ++i)
            if (text[i] == '\n') { ++line; lineStart = i + 1; }
        std::string problem = e.what();
        // Drop the library's own "[json.exception...] parse error at line L, column C: " prefix.
        if (size_t column = problem.find("column "); column != std::string::npos)
            if (size_t colon = problem.find(": ", column); colon != std::string::npos) problem = problem.substr(colon + 2);
        throw ContentError(file, line, at - lineStart + 1, problem);
    } catch (const Json::out_of_range& e) {
        // A number too large for a double ("1e999"); the library gives no place for it.
        std::string problem = e.what();
        // Cuts the library's bracketed prefix, up to and including "] "; without one the text
        // stays whole.
        if (size_t prefix = problem.find("] "); prefix != std::string::npos) problem = problem.substr(prefix + 2);
        throw ContentError(file, "", problem);
    }
}

Json LoadJsonFile(const std::filesystem::path& file) {
    const std::string name = DisplayName(file);
    std::error_code ec;
    // With ec passed, a file system error gives false instead of throwing. A folder is reported as
    // not found too.
    if (!std::filesystem::is_regular_file(file, ec)) throw ContentError(name, "", "file not found");
    // Binary mode keeps the bytes as they are in the file, so the parser's offsets match it.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file passes and is reported by
    // ParseJson.
    if (!in && !in.eof()) throw ContentError(name, "", "cannot read the file");
    return ParseJson(text.str(), name);
}

// Judges the text alone and never touches the disk. Paths must be relative, use forward slashes
// and have no empty, "." or ".." part, so "a/../b" is refused even though it would end up inside
// the folder.
bool IsSafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Running up to and including path.size() makes a trailing slash count: "a/" has an empty last
    // part and is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Whole parts are compared, so a name that merely begins with dots, such as "..a", is
        // allowed.
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// Wording for error messages, from the most telling description to the plainest; null is allowed.
std::string Describe(const Object* object) {
    if (!object) return "nothing";
    if (auto* o = dynamic_cast<const SceneObject*>(object)) return "scene object '" + o->name() + "'";
    if (auto* c = dynamic_cast<const Component*>(object))
        return std::string("component ") + c->typeName() + (c->sceneObject() ? " on '" + c->sceneObject()->name() + "'" : "");
    if (dynamic_cast<const ObjectTemplate*>(object)) return "an object template";
    if (auto* s = dynamic_cast<const SettingsAsset*>(object)) return std::string("settings asset ") + s->typeName();
    // typeid on the dereferenced object gives its actual class, not Object.
    return TypeDisplayName(typeid(*object));
}

}  // namespace Engine::ContentDetail
