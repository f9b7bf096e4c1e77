// The content writer: a description of current field values, in the same form
// the reader takes, so that a live object can be copied by building it again.

#include "ContentInternal.h"

namespace Engine::ContentDetail {

// Builds the tree in root while bind visits the fields. The frames point into root, so they are
// cleared before it is returned.
Json JsonFieldWriter::Write(const std::function<void(FieldVisitor&)>& bind) {
    Json root = Json::object();
    // assign also throws away frames left by an earlier write that ended in an exception.
    _frames.assign(1, &root);
    bind(*this);
    if (_frames.size() != 1) throw std::logic_error("BindFields left a list or record open");
    _frames.clear();
    return root;
}

// Stores the value in the innermost frame and returns a reference to the stored copy, whose
// address BeginList and BeginRecord push. Those pointers stay valid because a parent receives
// nothing more until its child is popped, so a parent array cannot grow and move its elements
// meanwhile.
Json& JsonFieldWriter::Put(const char* name, Json value) {
    if (_frames.empty()) throw std::logic_error("a field was written outside of a write");
    Json& frame = *_frames.back();
    if (frame.is_array()) {
        frame.push_back(std::move(value));
        return frame.back();
    }
    if (!name) throw std::logic_error("a field without a name outside a list");
    // Writing a name twice in one object keeps the later value.
    Json& slot = frame[name];
    slot = std::move(value);
    return slot;
}

void JsonFieldWriter::Field(const char* name, bool& value) { Put(name, value); }
void JsonFieldWriter::Field(const char* name, int& value) { Put(name, value); }
void JsonFieldWriter::Field(const char* name, float& value) { Put(name, value); }
void JsonFieldWriter::Field(const char* name, double& value) { Put(name, value); }
void JsonFieldWriter::Field(const char* name, std::string& value) { Put(name, value); }
void JsonFieldWriter::Field(const char* name, Vec2& value) { Put(name, WriteVec2(value)); }
void JsonFieldWriter::Field(const char* name, Vec3& value) { Put(name, WriteVec3(value)); }
void JsonFieldWriter::Field(const char* name, Color& value) { Put(name, WriteColor(value)); }

// An id from the table is preferred, since the reader can resolve it against its own id table. The
// live form names this very object by slot and generation, and the reader takes it only with
// allowLive.
void JsonFieldWriter::Reference(const char* name, Object*& target, const ReferenceType&) {
    if (!target) {
        Put(name, nullptr);
        return;
    }
    if (auto it = _ids->find(target); it != _ids->end()) {
        Put(name, Json{{"ref", it->second}});
        return;
    }
    Put(name, Json{{"live", Json::array({target->id().slot, target->id().generation})}});
}

void JsonFieldWriter::Enum(const char* name, int& value, std::span<const EnumEntry> names) {
    // When two names share a value the first is written; a value with no name goes out as a plain
    // number.
    for (const EnumEntry& e : names)
        if (e.value == value) {
            Put(name, e.name);
            return;
        }
    Put(name, value);
}

// The count stays as the caller set it, since here the caller knows the length. Unlike the
// reader's, this always returns true.
bool JsonFieldWriter::BeginList(const char* name, size_t&) {
    _frames.push_back(&Put(name, Json::array()));
    return true;
}

void JsonFieldWriter::EndList() {
    if (_frames.size() < 2) throw std::logic_error("EndList without BeginList");
    _frames.pop_back();
}

bool JsonFieldWriter::BeginRecord(const char* name) {
    _frames.push_back(&Put(name, Json::object()));
    return true;
}

void JsonFieldWriter::EndRecord() {
    if (_frames.size() < 2) throw std::logic_error("EndRecord without BeginRecord");
    _frames.pop_back();
}

}  // namespace Engine::ContentDetail
