/*
 * Converts object graphs to and from CBOR bytes through one visitor interface, so the same binding
 * code can both save and load. WriteObjectGraph lets the callback fill a JSON tree in GraphWriter
 * and then encodes it; ReadObjectGraph decodes the bytes through TreeBuilder first and then lets
 * the callback pull values out of GraphReader. Both visitors keep a stack of open containers, so
 * every successful Begin call needs its matching End. FieldVisitorBridge lets code written for the
 * engine's FieldVisitor take part.
 */
#include "framework/core/ObjectGraph.h"

#include <nlohmann/json.hpp>

#include "engine/FieldVisitor.h"

namespace Korvel::Framework {

namespace {

using json = nlohmann::json;

// Deeper than any record we write, far shallower than what exhausts the stack:
// the decoder recurses once per nesting level, and a damaged file can claim
// a million nested lists in a megabyte.
constexpr size_t MAX_DEPTH = 128;

// Builds the tree from the decoder's events so that nesting can be capped.
class TreeBuilder {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit TreeBuilder(json& root) : _root(root) {}

    // Returning false from an event makes the parser stop. Put yields the address of the stored
    // value, so refusal comes from Open, when nesting is too deep.
    bool null() { return Put(nullptr) != nullptr; }
    bool boolean(bool value) { return Put(value) != nullptr; }
    bool number_integer(number_integer_t value) { return Put(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return Put(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) { return Put(value) != nullptr; }
    bool string(string_t& value) { return Put(std::move(value)) != nullptr; }
    bool binary(binary_t& value) { return Put(json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool key(string_t& name) {
        // operator[] creates the member or finds an existing one, so with a duplicate key the
        // later value replaces the earlier.
        _member = &(*_stack.back())[name];
        return true;
    }
    bool end_object() {
        _stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() {
        _stack.pop_back();
        return true;
    }
    // Returning false makes sax_parse report failure, which GraphReader turns into its own error.
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

private:
    // Places a value where the decoder currently stands: as the root, at the end of the open
    // array, or in the member that key() last selected. The returned address is what Open pushes
    // on the stack.
    json* Put(json value) {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        json& top = *_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        *_member = std::move(value);
        return _member;
    }
    bool Open(json container) {
        // Refuses a container when 128 are already open, so the limit applies before the tree
        // grows any deeper.
        if (_stack.size() >= MAX_DEPTH) return false;
        // The container is placed before it is pushed, because the stack must point at the copy
        // inside the tree and not at the parameter.
        json* placed = Put(std::move(container));
        _stack.push_back(placed);
        return true;
    }

    json& _root;
    // Pointers into the tree from the root to the innermost open container. They stay valid
    // because only the innermost one grows: an array may move its elements on push_back, but by
    // then none of them is open.
    std::vector<json*> _stack;
    json* _member = nullptr;
};

std::string Quote(const std::string& where) { return "member \"" + where + "\""; }

// Builds the tree in memory and encodes it only at the end. Its Begin methods return true, so
// callers go on to write the contents.
class GraphWriter final : public ObjectGraphVisitor {
public:
    bool isReading() const override { return false; }

    void Bool(const char* name, bool& value) override { Put(name, value); }
    void Integer(const char* name, int64_t& value) override { Put(name, value); }
    void Real(const char* name, double& value) override { Put(name, value); }
    void Text(const char* name, std::string& value) override { Put(name, value); }
    // Stored as whole nanoseconds since the clock's epoch: 1.5 seconds after it becomes
    // 1500000000.
    void Time(const char* name, DateTime& value) override {
        Put(name, static_cast<int64_t>(
                      std::chrono::duration_cast<std::chrono::nanoseconds>(value.time_since_epoch()).count()));
    }

    bool BeginRecord(const char* name) override { return Open(name, json::object()); }
    void EndRecord() override { _stack.pop_back(); }
    bool BeginList(const char* name, size_t& count) override {
        json list = json::array();
        list.get_ref<json::array_t&>().reserve(count);
        return Open(name, std::move(list));
    }
    void EndList() override { _stack.pop_back(); }
    // The keys are not needed here, since each entry announces its own through MapEntry.
    bool BeginMap(const char* name, std::vector<std::string>&) override { return Open(name, json::object()); }
    void EndMap() override { _stack.pop_back(); }
    // Keeps only the address, so the caller's string must stay alive until the entry's value is
    // put.
    void MapEntry(const std::string& key) override { _key = &key; }
    // For a present value nothing is written yet; the caller writes it next under the same name. A
    // null is written here and uses up the slot, so no value may follow it.
    Presence Nullable(const char* name, bool hasValue) override {
        if (hasValue) return Presence::Present;
        Put(name, nullptr);
        return Presence::Null;
    }

    std::string Encode() const {
        std::string bytes;
        json::to_cbor(_root, bytes);
        return bytes;
    }

private:
    // In a list the name is ignored. In an object a pending map key wins over the name, and a
    // missing name is an error only when there is no key either.
    json& Put(const char* name, json value) {
        if (_stack.empty()) {
            _root = std::move(value);
            return _root;
        }
        json& top = *_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return top.back();
        }
        json* member = nullptr;
        if (_key) {
            member = &top[*_key];
            // Cleared once used; otherwise the members of a record stored as this entry's value
            // would be written under the map key as well.
            _key = nullptr;
        } else if (name) {
            member = &top[name];
        } else {
            throw ObjectGraphError("a record member was written without a name");
        }
        *member = std::move(value);
        return *member;
    }
    bool Open(const char* name, json container) {
        _stack.push_back(&Put(name, std::move(container)));
        return true;
    }

    json _root;
    // As only the innermost container is appended to, these pointers survive a list moving its
    // elements.
    std::vector<json*> _stack;
    const std::string* _key = nullptr;  // the map entry's, until its value is put
};

// Walks the decoded tree in step with the binding code. Record members are found by name, while
// lists and maps are read in order through a cursor in their frame. A member that a record lacks
// leaves the caller's value as it was; one of the wrong type throws with its full path.
class GraphReader final : public ObjectGraphVisitor {
public:
    explicit GraphReader(std::string_view bytes) {
        TreeBuilder builder(_root);
        bool ok = false;
        try {
            // The last argument demands that the input ends with the root value, so trailing bytes
            // are an error too. Exceptions from the library are turned into the same error, and
            // callers see one type.
            ok = json::sax_parse(bytes.begin(), bytes.end(), &builder, json::input_format_t::cbor, true);
        } catch (const json::exception&) {
            ok = false;
        }
        if (!ok) throw ObjectGraphError("not a well-formed object graph");
    }

    bool isReading() const override { return true; }

    void Bool(const char* name, bool& value) override {
        if (const json* node = Take(name)) value = Expect(name, *node, node->is_boolean(), "a bool").get<bool>();
    }
    void Integer(const char* name, int64_t& value) override {
        if (const json* node = Take(name)) value = ReadInteger(name, *node);
    }
    void Real(const char* name, double& value) override {
        // Any number is accepted, so a value stored as an integer still loads into a double.
        if (const json* node = Take(name)) value = Expect(name, *node, node->is_number(), "a number").get<double>();
    }
    void Text(const char* name, std::string& value) override {
        if (const json* node = Take(name))
            value = Expect(name, *node, node->is_string(), "a string").get_ref<const std::string&>();
    }
    void Time(const char* name, DateTime& value) override {
        if (const json* node = Take(name)) {
            auto ns = std::chrono::nanoseconds(ReadInteger(name, *node));
            // The cast drops whatever is finer than DateTime's own tick.
            value = DateTime(std::chrono::duration_cast<DateTime::duration>(ns));
        }
    }

    bool BeginRecord(const char* name) override {
        const json* node = Take(name);
        // False means no frame was pushed, so the caller must skip both the contents and
        // EndRecord.
        if (!node) return false;
        Expect(name, *node, node->is_object(), "a record");
        _stack.push_back({node, Frame::RECORD, Where(name)});
        return true;
    }
    void EndRecord() override { _stack.pop_back(); }
    bool BeginList(const char* name, size_t& count) override {
        const json* node = Take(name);
        if (!node) return false;
        Expect(name, *node, node->is_array(), "a list");
        // The caller's count is overwritten with the stored length, which tells it how many
        // elements to read.
        count = node->size();
        _stack.push_back({node, Frame::LIST, Where(name)});
        return true;
    }
    void EndList() override { _stack.pop_back(); }
    bool BeginMap(const char* name, std::vector<std::string>& keys) override {
        const json* node = Take(name);
        if (!node) return false;
        Expect(name, *node, node->is_object(), "a map");
        keys.clear();
        keys.reserve(node->size());
        // The keys come out in the order that the cursor below will follow. The caller has to read
        // the values in this same order, as MapEntry does not look anything up.
        for (auto it = node->begin(); it != node->end(); ++it) keys.push_back(it.key());
        Frame frame{node, Frame::MAP, Where(name)};
        frame.entry = node->begin();
        _stack.push_back(std::move(frame));
        return true;
    }
    void EndMap() override { _stack.pop_back(); }
    void MapEntry(const std::string& key) override { _key = key; }
    // Only looks ahead: a present value is left in place for the read that follows, while a null
    // is stepped over because nothing else will consume it.
    Presence Nullable(const char* name, bool) override {
        const json* node = Peek(name);
        if (!node) return Presence::Absent;
        if (!node->is_null()) return Presence::Present;
        Advance();
        return Presence::Null;
    }

private:
    // One open container with its read position: `index` serves lists and `entry` serves maps.
    // `where` holds the path up to this container, fixed when it was opened.
    struct Frame {
        enum Kind { RECORD, LIST, MAP };
        const json* node;
        Kind kind;
        std::string where;
        size_t index = 0;
        json::const_iterator entry{};
    };

    // The member `name` of the open record, or the next element or entry of
    // the open list or map; nullptr when a record lacks it.
    const json* Peek(const char* name) const {
        // Outside any container there is only the root, and it can be taken once.
        if (_stack.empty()) {
            if (_rootTaken) throw ObjectGraphError("a graph has one root");
            return &_root;
        }
        const Frame& top = _stack.back();
        switch (top.kind) {
            case Frame::RECORD: {
                if (!name) throw ObjectGraphError(Quote(top.where) + ": a record member was read without a name");
                auto it = top.node->find(name);
                return it == top.node->end() ? nullptr : &*it;
            }
            case Frame::LIST:
                if (top.index >= top.node->size()) throw ObjectGraphError(Quote(top.where) + ": list read past its end");
                return &(*top.node)[top.index];
            case Frame::MAP:
                if (top.entry == top.node->end()) throw ObjectGraphError(Quote(top.where) + ": map read past its end");
                return &top.entry.value();
        }
        return nullptr;
    }
    // Records have no cursor to move, so their members can be read in any order.
    void Advance() {
        if (_stack.empty()) {
            _rootTaken = true;
            return;
        }
        Frame& top = _stack.back();
        if (top.kind == Frame::LIST) ++top.index;
        else if (top.kind == Frame::MAP) ++top.entry;
    }
    const json* Take(const char* name) {
        const json* node = Peek(name);
        if (node) Advance();
        return node;
    }

    // Builds the path used in messages. Taking the first element of "items" moves its index from 0
    // to 1, so the 1 subtracted here gives "items[0]"; a member "x" inside that record then
    // becomes "items[0].x".
    std::string Where(const char* name) const {
        if (_stack.empty()) return name ? name : "(root)";
        const Frame& top = _stack.back();
        std::string where = top.where;
        switch (top.kind) {
            case Frame::LIST:
                where.append("[").append(std::to_string(top.index - 1)).append("]");
                break;
            case Frame::MAP:
                where.append("[\"").append(_key).append("\"]");
                break;
            case Frame::RECORD:
                where.append(".").append(name ? name : "");
                break;
        }
        return where;
    }
    // Where() runs after Take, which has stepped past the element it names.
    const json& Expect(const char* name, const json& node, bool ok, const char* expected) const {
        if (!ok) throw ObjectGraphError(Quote(Where(name)) + ": expected " + expected + ", found " + node.type_name());
        return node;
    }
    int64_t ReadInteger(const char* name, const json& node) const {
        Expect(name, node, node.is_number_integer(), "an integer");
        // Non-negative numbers are decoded as unsigned and may not fit: 9223372036854775807
        // passes, while one more is refused instead of turning negative.
        if (node.is_number_unsigned() &&
            node.get<json::number_unsigned_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw ObjectGraphError(Quote(Where(name)) + ": integer out of range");
        return node.get<int64_t>();
    }

    json _root;
    std::vector<Frame> _stack;
    bool _rootTaken = false;
    // An inner map may overwrite this, because the outer path was already saved in the frame.
    std::string _key;  // of the map entry being read, for messages
};

// Forwards the engine's field calls to an object graph visitor. Vectors and colours become records
// with one member per component, so they are stored by name and not by position.
class FieldVisitorBridge final : public Engine::FieldVisitor {
public:
    explicit FieldVisitorBridge(ObjectGraphVisitor& graph) : _graph(graph) {}

    using Engine::FieldVisitor::Field;
    void Field(const char* name, bool& value) override { _graph.Field(name, value); }
    void Field(const char* name, int& value) override { _graph.Field(name, value); }
    void Field(const char* name, float& value) override { _graph.Field(name, value); }
    void Field(const char* name, double& value) override { _graph.Field(name, value); }
    void Field(const char* name, std::string& value) override { _graph.Field(name, value); }
    void Field(const char* name, Engine::Vec2& value) override {
        // When the record is absent on reading, the value is left untouched and no EndRecord is
        // due.
        if (!_graph.BeginRecord(name)) return;
        _graph.Field("x", value.x);
        _graph.Field("y", value.y);
        _graph.EndRecord();
    }
    void Field(const char* name, Engine::Vec3& value) override {
        if (!_graph.BeginRecord(name)) return;
        _graph.Field("x", value.x);
        _graph.Field("y", value.y);
        _graph.Field("z", value.z);
        _graph.EndRecord();
    }
    void Field(const char* name, Engine::Color& value) override {
        if (!_graph.BeginRecord(name)) return;
        _graph.Field("r", value.r);
        _graph.Field("g", value.g);
        _graph.Field("b", value.b);
        _graph.Field("a", value.a);
        _graph.EndRecord();
    }
    // Engine objects live for one run; a reference to one means nothing in a later run.
    void Reference(const char* name, Engine::Object*&, const Engine::ReferenceType& type) override {
        throw ObjectGraphError(std::string("member \"") + (name ? name : "") + "\": a reference to " + type.name +
                               " cannot be stored");
    }
    // Only the number reaches the graph, not the entry names, so renumbering an enum changes what
    // stored data means.
    void Enum(const char* name, int& value, std::span<const Engine::EnumEntry>) override { _graph.Field(name, value); }

    bool BeginList(const char* name, size_t& count) override { return _graph.BeginList(name, count); }
    void EndList() override { _graph.EndList(); }
    bool BeginRecord(const char* name) override { return _graph.BeginRecord(name); }
    void EndRecord() override { _graph.EndRecord(); }

private:
    ObjectGraphVisitor& _graph;
};

}  // namespace

// The bridge lives only for this call, so `bind` must not keep a reference to it.
void BindThroughFieldVisitor(ObjectGraphVisitor& visitor, const std::function<void(Engine::FieldVisitor&)>& bind) {
    FieldVisitorBridge bridge(visitor);
    bind(bridge);
}

// `bindRoot` should bind exactly one root value, as the reader accepts only one.
std::string WriteObjectGraph(const std::function<void(ObjectGraphVisitor&)>& bindRoot) {
    GraphWriter writer;
    bindRoot(writer);
    return writer.Encode();
}

// Malformed bytes throw before `bindRoot` runs. A type mismatch shows up only during binding, when
// earlier fields may already have been assigned.
void ReadObjectGraph(std::string_view bytes, const std::function<void(ObjectGraphVisitor&)>& bindRoot) {
    GraphReader reader(bytes);
    bindRoot(reader);
}

}  // namespace Korvel::Framework
