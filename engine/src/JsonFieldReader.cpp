// The content reader: fields from a JSON description, every value checked
// against what the field's type can hold.

#include <algorithm>

#include "ContentInternal.h"
#include "engine/SceneObject.h"

namespace Engine::ContentDetail {

// Runs bind with this reader as the visitor, so each call bind makes pulls one value out of
// fields. Frames keep pointers into the JSON rather than copies, so fields has to stay alive and
// unchanged until Read returns.
void JsonFieldReader::Read(const Json& fields, const std::string& path,
                           const std::function<void(FieldVisitor&)>& bind) {
    Place at{_file, path};
    if (!fields.is_object()) at.Fail("expected an object of fields, got " + KindOf(fields));
    // A read that ended in an exception never reached the clear at the end, so its frames are
    // dropped here before the new root is pushed.
    _frames.clear();
    _frames.emplace_back(&fields, path);
    bind(*this);
    // This has to come before the check for unknown fields: with a nested frame still open, back()
    // would be that frame and not the root.
    if (_frames.size() != 1) throw std::logic_error("BindFields left a list or record open");
    CheckAllAsked(_frames.back());
    _frames.clear();
}

// Finds the next value for the innermost open frame. A list hands out its elements in order and
// refuses names; an object looks the name up. Null comes back only when an object lacks the name,
// and then at is left as it was, so callers must test the pointer before using either.
const Json* JsonFieldReader::Take(const char* name, Place& at) {
    if (_frames.empty()) throw std::logic_error("a field was read outside of a read");
    Frame& f = _frames.back();
    if (f.list) {
        if (name) throw std::logic_error(std::string("list element read by name '") + name + "'");
        if (f.next >= f.node->size()) throw std::logic_error("read past the end of a list");
        at = Place{_file, f.path}.At(f.next);
        return &(*f.node)[f.next++];
    }
    if (!name) throw std::logic_error("a field without a name outside a list");
    // Noted before the lookup, so a field the JSON leaves out still appears among the known fields
    // in an error message.
    f.asked.emplace_back(name);
    auto it = f.node->find(name);
    if (it == f.node->end()) return nullptr;
    at = Place{_file, f.path}.At(name);
    return &*it;
}

// Compares the keys present with the names bind asked for, so it only makes sense once bind has
// finished with the frame. With "speed" asked for and {"sped": 2} given, it fails at "sped" and
// lists 'speed'. Fields that are absent are no error.
void JsonFieldReader::CheckAllAsked(const Frame& frame) const {
    for (auto it = frame.node->begin(); it != frame.node->end(); ++it) {
        if (std::find(frame.asked.begin(), frame.asked.end(), it.key()) != frame.asked.end()) continue;
        std::string known;
        // A name asked for twice is listed once. The quotes are part of the search so that 'a' is
        // not taken as already listed because of 'area'.
        for (const std::string& a : frame.asked)
            if (known.find("'" + a + "'") == std::string::npos) known += (known.empty() ? "'" : ", '") + a + "'";
        Place{_file, frame.path}.At(it.key()).Fail(known.empty() ? "unknown field (this type has no fields)"
                                                                 : "unknown field (the fields are " + known + ")");
    }
}

// A field missing from the JSON leaves value untouched, so whatever the bound object already held
// acts as the default.
#define ENGINE_READ_FIELD(TYPE, READ)                        \
    void JsonFieldReader::Field(const char* name, TYPE& value) { \
        Place at;                                            \
        if (const Json* j = Take(name, at)) value = READ(*j, at); \
    }
ENGINE_READ_FIELD(bool, ReadBool)
ENGINE_READ_FIELD(int, ReadInt)
ENGINE_READ_FIELD(float, ReadFloat)
ENGINE_READ_FIELD(double, ReadDouble)
ENGINE_READ_FIELD(std::string, ReadString)
ENGINE_READ_FIELD(Vec2, ReadVec2)
ENGINE_READ_FIELD(Vec3, ReadVec3)
ENGINE_READ_FIELD(Color, ReadColor)
#undef ENGINE_READ_FIELD

Object* JsonFieldReader::Fit(Object* found, const ReferenceType& type, const std::string& what, const Place& at) const {
    // Null goes straight through, so accepts() is only asked about a real object.
    if (!found || type.accepts(found)) return found;
    if (auto* object = dynamic_cast<SceneObject*>(found); object && type.isComponent) {
        // A reference to a scene object may stand for one of its components: the first in the
        // object's order that fits and is not about to be destroyed is taken.
        for (auto& c : object->components())
            if (!c->isDestroyPending() && type.accepts(c.get())) return c.get();
        at.Fail(what + " names " + Describe(found) + ", which has no " + type.name);
    }
    at.Fail(what + " names " + Describe(found) + ", which is not of type " + type.name);
}

// An absent field keeps the current target, while an explicit null clears it.
void JsonFieldReader::Reference(const char* name, Object*& target, const ReferenceType& type) {
    Place at;
    const Json* j = Take(name, at);
    if (!j) return;
    if (j->is_null()) {
        target = nullptr;
        return;
    }
    const char* expected = "expected {\"ref\": id}, {\"asset\": path} or null, got ";
    // Exactly one key is allowed, so {"ref": ..., "asset": ...} is refused instead of one form
    // quietly winning.
    if (!j->is_object() || j->size() != 1) at.Fail(expected + (j->is_object() ? j->dump() : KindOf(*j)));

    if (auto ref = j->find("ref"); ref != j->end()) {
        std::string id = ReadString(*ref, at.At("ref"));
        const IdTable* ids = _options.ids;
        // Without an id table the iterator is a mere placeholder; the test of ids on the next line
        // comes first, so it is never compared.
        auto it = ids ? ids->find(id) : IdTable::const_iterator{};
        if (!ids || it == ids->end()) at.Fail("no object or component with id '" + id + "' in this file");
        // A trial read knows that the object exists, not yet what it holds.
        target = Fit(it->second, type, "'" + id + "'", at);
        return;
    }
    if (auto asset = j->find("asset"); asset != j->end()) {
        std::string path = ReadString(*asset, at.At("asset"));
        if (!IsSafeAssetPath(path)) at.Fail("asset path '" + path + "' must be relative and stay inside the content folder");
        // A check loads nothing: it only confirms that the asset exists, so a type mismatch shows
        // up in a real read and not here.
        if (_options.checkOnly) {
            if (!AssetExists(path)) at.Fail("asset '" + path + "' not found");
            target = nullptr;
            return;
        }
        // Declared outside the try so that the null test and Fit can follow it; their failures
        // then keep their own wording instead of being reported as a load error.
        Object* found = nullptr;
        try {
            found = LoadAssetOrNull(path);
        } catch (const ContentError& e) {
            at.Fail("asset '" + path + "' cannot be loaded: " + e.what());
        }
        if (!found) at.Fail("asset '" + path + "' not found");
        target = Fit(found, type, "asset '" + path + "'", at);
        return;
    }
    // The slot and generation pair that JsonFieldWriter emits for objects without an id. Unless
    // allowLive is set, this form drops through to the general error below.
    if (auto live = j->find("live"); live != j->end() && _options.allowLive) {
        if (!live->is_array() || live->size() != 2 || !(*live)[0].is_number_unsigned() || !(*live)[1].is_number_unsigned())
            at.Fail("malformed live reference");
        ObjectId id{(*live)[0].get<uint32_t>(), (*live)[1].get<uint32_t>()};
        // If Find yields null, Fit passes it on and the target becomes null without an error.
        target = Fit(Object::Find(id), type, "the reference", at);
        return;
    }
    at.Fail(expected + j->dump());
}

// Names match exactly, including case. A number is accepted without being looked up in names,
// which is how a value the writer found no name for gets back in.
void JsonFieldReader::Enum(const char* name, int& value, std::span<const EnumEntry> names) {
    Place at;
    const Json* j = Take(name, at);
    if (!j) return;
    if (j->is_string() && !names.empty()) {
        std::string s = j->get<std::string>();
        for (const EnumEntry& e : names)
            if (s == e.name) {
                value = e.value;
                return;
            }
        std::string list;
        for (const EnumEntry& e : names) list += (list.empty() ? "" : ", ") + std::string(e.name);
        at.Fail("unknown value '" + s + "' (one of: " + list + ")");
    }
    if (!j->is_number() && !names.empty()) at.Fail("expected a name or a number, got " + KindOf(*j));
    value = ReadInt(*j, at);
}

// On false no frame was opened and count is unchanged, so EndList must not be called.
bool JsonFieldReader::BeginList(const char* name, size_t& count) {
    Place at;
    const Json* j = Take(name, at);
    if (!j) return false;
    if (!j->is_array()) at.Fail("expected a list, got " + KindOf(*j));
    count = j->size();
    _frames.emplace_back(j, at.path, true);
    return true;
}

void JsonFieldReader::EndList() {
    // The first frame is the root that Read pushed, so a list can only be closed when at least two
    // are open.
    if (_frames.size() < 2 || !_frames.back().list) throw std::logic_error("EndList without BeginList");
    _frames.pop_back();
}

bool JsonFieldReader::BeginRecord(const char* name) {
    Place at;
    const Json* j = Take(name, at);
    if (!j) return false;
    if (!j->is_object()) at.Fail("expected an object, got " + KindOf(*j));
    _frames.emplace_back(j, at.path);
    return true;
}

void JsonFieldReader::EndRecord() {
    if (_frames.size() < 2 || _frames.back().list) throw std::logic_error("EndRecord without BeginRecord");
    // Checked before the pop, while the record's asked names still exist.
    CheckAllAsked(_frames.back());
    _frames.pop_back();
}

// The error carries the path of the innermost open record or list, not that of the single field
// last read.
void JsonFieldReader::Reject(const std::string& problem) {
    if (_frames.empty()) throw std::logic_error("a value was refused outside of a read");
    Place{_file, _frames.back().path}.Fail(problem);
}

}  // namespace Engine::ContentDetail
