/*
 * Translates between raw Socket.IO text frames and Frame values, without keeping any state.
 * Decoding peels off two layers: DecodeFrame reads the engine digit, and a message frame passes
 * its remainder to DecodeSocketPacket for the socket digit, namespace, acknowledgement id and
 * JSON. Malformed input comes back as a Frame with its error text set. The encoders build the few
 * outgoing frames the client needs by plain concatenation, so their JSON arguments must already be
 * valid.
 */
#include "sdk/server/socket/SocketIoCodec.h"

#include <nlohmann/json.hpp>

namespace Korvel::SocketIo {

namespace {

using Json = nlohmann::json;

// Builds a fresh Frame, so fields filled in before the failure do not leak into the result.
Frame Invalid(std::string why) {
    Frame frame;
    frame.error = std::move(why);
    return frame;
}

std::optional<Json> ParseJson(std::string_view text) {
    // The last argument turns parse exceptions off; bad text yields a discarded value, which
    // becomes nullopt.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

Frame DecodeOpen(std::string_view data) {
    auto json = ParseJson(data);
    if (!json || !json->is_object()) return Invalid("handshake is not a JSON object");
    Frame frame;
    frame.kind = Frame::Kind::Open;
    auto sid = json->find("sid");
    if (sid == json->end() || !sid->is_string()) return Invalid("handshake without a session id");
    frame.open.sid = sid->get<std::string>();
    // Only positive integers replace the defaults in frame.open. A missing field, 0, or a quoted
    // "25000" leaves the default standing.
    auto number = [&](const char* name, int64_t& out) {
        auto it = json->find(name);
        if (it != json->end() && it->is_number_integer() && it->get<int64_t>() > 0) out = it->get<int64_t>();
    };
    number("pingInterval", frame.open.pingIntervalMs);
    number("pingTimeout", frame.open.pingTimeoutMs);
    number("maxPayload", frame.open.maxPayload);
    return frame;
}

// The order is type digit, optional namespace ended by a comma, optional acknowledgement digits,
// then JSON. For example 2/chat,17["msg",{"a":1}] gives namespace /chat, ackId 17, event msg and
// arguments [{"a":1}].
Frame DecodeSocketPacket(std::string_view text) {
    if (text.empty()) return Invalid("empty socket packet");
    const char type = text[0];
    if (type < '0' || type > '6') return Invalid("unknown socket packet type");
    if (type == '5' || type == '6') return Invalid("binary packets are not used by this service");
    size_t at = 1;
    Frame frame;
    if (at < text.size() && text[at] == '/') {
        const size_t comma = text.find(',', at);
        // Without a comma the whole remainder is the namespace, as in 0/chat, and no payload is
        // left.
        frame.nsp = std::string(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        at = comma == std::string_view::npos ? text.size() : comma + 1;
    }
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        int64_t id = 0;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Fifteen digits keep the id below 10^15, so the multiplication cannot overflow
            // int64_t.
            if (++digits > 15) return Invalid("acknowledgement id too long");
            id = id * 10 + (text[at++] - '0');
        }
        frame.ackId = id;
    }
    const std::string_view data = text.substr(at);
    switch (type) {
        case '0':
        case '4': {
            frame.kind = type == '0' ? Frame::Kind::Connect : Frame::Kind::ConnectError;
            // An empty payload is accepted; one that is present must be a JSON object, and it is
            // passed on as the original text.
            if (!data.empty()) {
                auto json = ParseJson(data);
                if (!json || !json->is_object()) return Invalid("connect payload is not a JSON object");
            }
            frame.payload = std::string(data);
            return frame;
        }
        case '1':
            frame.kind = Frame::Kind::Disconnect;
            return frame;
        case '2':
        case '3': {
            auto json = ParseJson(data);
            if (!json || !json->is_array()) return Invalid("event data is not a JSON array");
            if (type == '2') {
                // The empty check must come first, because indexing element 0 of an empty array is
                // not allowed.
                if (json->empty() || !(*json)[0].is_string()) return Invalid("event without a name");
                frame.kind = Frame::Kind::Event;
                frame.eventName = (*json)[0].get<std::string>();
                // The name is taken out so that arguments holds the arguments alone: ["msg",1,2]
                // leaves [1,2], and ["msg"] leaves [].
                json->erase(json->begin());
            } else {
                if (!frame.ackId) return Invalid("acknowledgement without an id");
                frame.kind = Frame::Kind::Ack;
            }
            frame.arguments = json->dump();
            return frame;
        }
    }
    return Invalid("unknown socket packet type");
}

}  // namespace

// In 42["hi"] the 4 selects the socket layer and the 2 that follows is read there as an event.
Frame DecodeFrame(std::string_view text) {
    if (text.empty()) return Invalid("empty frame");
    const std::string_view data = text.substr(1);
    Frame frame;
    switch (text[0]) {
        case '0': return DecodeOpen(data);
        case '1': frame.kind = Frame::Kind::Close; return frame;
        case '2': frame.kind = Frame::Kind::Ping; frame.payload = std::string(data); return frame;
        case '3': frame.kind = Frame::Kind::Pong; frame.payload = std::string(data); return frame;
        case '4': return DecodeSocketPacket(data);
        case '5': frame.kind = Frame::Kind::Upgrade; return frame;
        case '6': frame.kind = Frame::Kind::Noop; return frame;
        default: return Invalid("unknown engine packet type");
    }
}

// The ping's payload is echoed, so 2probe is answered with 3probe.
std::string EncodePong(std::string_view probe) { return "3" + std::string(probe); }

// The 4 is the engine's message digit and the 0 the socket layer's connect digit. With no
// namespace written, the default one is meant.
std::string EncodeConnect(std::string_view authJson) { return "40" + std::string(authJson); }

std::string EncodeDisconnect() { return "41"; }

// The name is escaped by dump while the argument is pasted unchanged: chat with {"a":1} gives
// 42["chat",{"a":1}], and an empty argument gives 42["chat"].
std::string EncodeEvent(std::string_view eventName, std::string_view argumentJson) {
    std::string frame = "42[" + Json(std::string(eventName)).dump();
    if (!argumentJson.empty()) {
        frame += ',';
        frame += argumentJson;
    }
    frame += ']';
    return frame;
}

}  // namespace Korvel::SocketIo
