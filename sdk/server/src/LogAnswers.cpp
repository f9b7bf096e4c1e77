/*
 * Turns the log service's JSON bodies into response structs, and lets a caller fill a record of
 * its own from the clientData part. Each reader parses the body, checks that it is an object, then
 * converts fields through helpers that throw on a wrong kind; the reader catches this, logs it and
 * returns no answer. For clientData, a visitor walks the parsed document with a stack of frames,
 * one per open object or list. It holds pointers into that document, so it works only while the
 * document is alive.
 */
#include "LogAnswers.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"

namespace Korvel::Detail {

namespace {

using Json = nlohmann::json;

// Its text names the field at fault and ends up in the error log. The readers catch
// std::exception, so library and misuse errors are reported the same way.
class AnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the dotted name used in error texts: "clientData" and "pos" give "clientData.pos".
std::string Where(const std::string& path, const char* name) {
    if (name == nullptr) return path;
    return path.empty() ? std::string(name) : path + "." + name;
}

// Only JSON integers pass: 5.0 is stored as a float and refused, and 3000000000 is out of range.
int32_t ToInt(const Json& j, const std::string& where) {
    if (j.is_number_integer()) {
        // Unsigned values are compared as uint64_t, because a huge one read as int64_t would wrap
        // and might seem to fit.
        if (j.is_number_unsigned()) {
            const auto v = j.get<uint64_t>();
            if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(v);
        } else {
            const auto v = j.get<int64_t>();
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return static_cast<int32_t>(v);
        }
        throw AnswerError(where + ": number out of range");
    }
    throw AnswerError(where + ": expected an integer, got " + std::string(j.type_name()));
}

// Integers are accepted too and widened to double.
double ToNumber(const Json& j, const std::string& where) {
    if (!j.is_number()) throw AnswerError(where + ": expected a number, got " + std::string(j.type_name()));
    return j.get<double>();
}

std::string ToText(const Json& j, const std::string& where) {
    if (!j.is_string()) throw AnswerError(where + ": expected a string, got " + std::string(j.type_name()));
    return j.get<std::string>();
}

// The limit counts bytes, not characters, and text over it rejects the answer instead of being
// cut.
std::string ToCappedText(const Json& j, const std::string& where, size_t maxBytes) {
    std::string text = ToText(j, where);
    if (text.size() > maxBytes)
        throw AnswerError(where + ": " + std::to_string(text.size()) + " bytes, more than the " +
                          std::to_string(maxBytes) + " allowed");
    return text;
}

bool ToBool(const Json& j, const std::string& where) {
    if (!j.is_boolean()) throw AnswerError(where + ": expected true or false, got " + std::string(j.type_name()));
    return j.get<bool>();
}

// A field of the answer object; missing and null both read as "not given".
const Json* FieldOf(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

Json ParseObject(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded()) throw AnswerError("not valid JSON");
    if (!j.is_object()) throw AnswerError("expected a JSON object, got " + std::string(j.type_name()));
    return j;
}

// May throw after status is already set; the callers then drop the half-filled response.
void ReadBase(const Json& j, Response& out) {
    if (const Json* status = FieldOf(j, "status")) out.status = ToInt(*status, "status");
    if (const Json* message = FieldOf(j, "message"))
        out.message = ToCappedText(*message, "message", Response::MAX_MESSAGE_BYTES);
}

void ReportUnreadable(const char* what, const std::exception& error) {
    Engine::Log::Error(std::string("KorvelLog: unreadable ") + what + " answer: " + error.what());
}

// Fills a caller's record from a JSON object by field name. Lenient where an
// outside service may differ (absent fields keep their defaults, extra ones
// are ignored) and strict on kinds, so a wrong answer never reads as a value.
class JsonRecordReader final : public Engine::FieldVisitor, public ClientDataReader {
public:
    // Borrows the node. Null stands for an answer without clientData.
    explicit JsonRecordReader(const Json* root) : _root(root) {}

    bool Read(const std::function<void(Engine::FieldVisitor&)>& bind) const override {
        // No clientData counts as success: bind is not called and the caller's record keeps its
        // values.
        if (_root == nullptr) return true;
        // Read is const in the interface, yet walking needs the frame stack. There is one stack
        // per reader, so a second Read started from inside bind would wipe the frames of the
        // first.
        auto& self = const_cast<JsonRecordReader&>(*this);
        try {
            if (!_root->is_object())
                throw AnswerError("clientData: expected an object, got " + std::string(_root->type_name()));
            // Starts again from a single root frame, whatever an earlier read left.
            self._frames.assign(1, Frame{_root, "clientData"});
            bind(self);
            self._frames.clear();
            return true;
        } catch (const std::exception& error) {
            // Fields read before the failure keep their new values, so after false the caller's
            // record may be partly filled.
            self._frames.clear();
            ReportUnreadable("properties", error);
            return false;
        }
    }

    void Field(const char* name, bool& value) override {
        // Take yields null for an absent or null field, and the value is then left alone. The
        // other overloads follow the same pattern.
        if (auto [j, where] = Take(name); j) value = ToBool(*j, where);
    }
    void Field(const char* name, int& value) override {
        if (auto [j, where] = Take(name); j) value = ToInt(*j, where);
    }
    void Field(const char* name, float& value) override {
        if (auto [j, where] = Take(name); j) value = static_cast<float>(ToNumber(*j, where));
    }
    void Field(const char* name, double& value) override {
        if (auto [j, where] = Take(name); j) value = ToNumber(*j, where);
    }
    void Field(const char* name, std::string& value) override {
        if (auto [j, where] = Take(name); j) value = ToText(*j, where);
    }
    void Field(const char* name, Engine::Vec2& value) override {
        if (auto [j, where] = Take(name); j) {
            const auto n = Numbers(*j, where, {"x", "y"});
            value = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        }
    }
    void Field(const char* name, Engine::Vec3& value) override {
        if (auto [j, where] = Take(name); j) {
            const auto n = Numbers(*j, where, {"x", "y", "z"});
            value = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
        }
    }
    void Field(const char* name, Engine::Color& value) override {
        if (auto [j, where] = Take(name); j) {
            const auto n = Numbers(*j, where, {"r", "g", "b", "a"});
            value = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), static_cast<float>(n[3])};
        }
    }
    // Engine objects never come from a web answer.
    void Reference(const char* name, Engine::Object*&, const Engine::ReferenceType&) override { Take(name); }
    // Takes an entry's name or an integer. An unknown name throws, while an integer is stored
    // without being looked up among the entries.
    void Enum(const char* name, int& value, std::span<const Engine::EnumEntry> names) override {
        auto [j, where] = Take(name);
        if (!j) return;
        if (j->is_string()) {
            const std::string text = j->get<std::string>();
            for (const auto& entry : names) {
                if (text == entry.name) {
                    value = entry.value;
                    return;
                }
            }
            throw AnswerError(where + ": unknown name \"" + text + "\"");
        }
        value = ToInt(*j, where);
    }
    // False means that no frame was pushed, so EndList must follow only a true result; otherwise
    // it would pop the enclosing frame.
    bool BeginList(const char* name, size_t& count) override {
        auto [j, where] = Take(name);
        if (!j) return false;
        if (!j->is_array()) throw AnswerError(where + ": expected an array, got " + std::string(j->type_name()));
        count = j->size();
        // Marks the frame as a list, so the reads that follow go by position.
        _frames.push_back(Frame{j, where, true});
        return true;
    }
    void EndList() override { _frames.pop_back(); }
    // Pushes a frame only when it returns true, so EndRecord pairs with true alone.
    bool BeginRecord(const char* name) override {
        auto [j, where] = Take(name);
        if (!j) return false;
        if (!j->is_object()) throw AnswerError(where + ": expected an object, got " + std::string(j->type_name()));
        _frames.push_back(Frame{j, where});
        return true;
    }
    void EndRecord() override { _frames.pop_back(); }

private:
    struct Frame {
        const Json* node;
        std::string path;
        bool list = false;
        // Index of the next element to hand out; used only when list is set.
        size_t next = 0;
    };
    struct Taken {
        const Json* json;
        std::string where;
    };

    // Finds the node for the next field and its path for error texts. In a list the name is
    // ignored and each call steps on by one, giving "clientData.items[0]", then "[1]"; this is why
    // Reference calls it even though it discards the result. A null list element is still returned
    // as a node and fails the kind check, whereas a null object field reads as absent.
    Taken Take(const char* name) {
        if (_frames.empty()) throw std::logic_error("a field was read outside of a read");
        Frame& f = _frames.back();
        if (f.list) {
            // The caller must stop at the count it got from BeginList.
            if (f.next >= f.node->size()) throw std::logic_error("read past the end of a list");
            const size_t index = f.next++;
            return {&(*f.node)[index], f.path + "[" + std::to_string(index) + "]"};
        }
        if (name == nullptr) throw std::logic_error("a field without a name outside a list");
        return {FieldOf(*f.node, name), Where(f.path, name)};
    }

    // Accepts an array of exactly the right length or an object with named parts. For x, y, z,
    // {"x": 1, "z": 3} gives 1, 0, 3, but the array [1, 3] is refused.
    static std::vector<double> Numbers(const Json& j, const std::string& where, std::initializer_list<const char*> names) {
        std::vector<double> out;
        if (j.is_array() && j.size() == names.size()) {
            for (size_t i = 0; i < j.size(); ++i) out.push_back(ToNumber(j[i], where + "[" + std::to_string(i) + "]"));
            return out;
        }
        if (j.is_object()) {
            for (const char* n : names) {
                const Json* part = FieldOf(j, n);
                out.push_back(part ? ToNumber(*part, Where(where, n)) : 0.0);
            }
            return out;
        }
        throw AnswerError(where + ": expected " + std::to_string(names.size()) + " numbers");
    }

    const Json* _root;
    std::vector<Frame> _frames;
};

}  // namespace

std::optional<Response> ReadResponse(const std::string& body) {
    try {
        const Json j = ParseObject(body);
        Response out;
        ReadBase(j, out);
        return out;
    } catch (const std::exception& error) {
        ReportUnreadable("log", error);
        return std::nullopt;
    }
}

std::optional<SessionStartResponse> ReadSessionStartResponse(const std::string& body) {
    try {
        const Json j = ParseObject(body);
        SessionStartResponse out;
        ReadBase(j, out);
        if (const Json* id = FieldOf(j, "sessionId"))
            out.sessionId = ToCappedText(*id, "sessionId", SessionStartResponse::MAX_SESSION_ID_BYTES);
        if (const Json* url = FieldOf(j, "baseUrl"))
            out.baseUrl = ToCappedText(*url, "baseUrl", SessionStartResponse::MAX_BASE_URL_BYTES);
        return out;
    } catch (const std::exception& error) {
        ReportUnreadable("session start", error);
        return std::nullopt;
    }
}

bool ReadPropertiesAnswer(const std::string& body,
                          const std::function<void(const Response&, const ClientDataReader&)>& use) {
    // Declared outside the try because the reader points into it during the call below.
    Json j;
    Response response;
    try {
        j = ParseObject(body);
        ReadBase(j, response);
    } catch (const std::exception& error) {
        ReportUnreadable("properties", error);
        return false;
    }
    JsonRecordReader reader(FieldOf(j, "clientData"));
    // Called after the try block, so an exception thrown by the callback reaches the caller
    // instead of being logged as an unreadable answer.
    use(response, reader);
    return true;
}

}  // namespace Korvel::Detail
