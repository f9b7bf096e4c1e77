#pragma once

// The text frames of the socket service's protocol (Socket.IO v5 packets
// inside Engine.IO v4 packets, WebSocket transport). Pure functions on plain
// strings, so they can be tested and fed arbitrary bytes without a network.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvel::SocketIo {

enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };
enum class SocketPacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

// The server's handshake ("0{...}").
struct OpenInfo {
    std::string sid;
    int64_t pingIntervalMs = 25000;
    int64_t pingTimeoutMs = 20000;
    int64_t maxPayload = 1000000;
};

// What one text frame from the server means. `kind` is Invalid for anything
// that is not a well-formed packet; `error` then says why.
struct Frame {
    enum class Kind { Invalid, Open, Close, Ping, Pong, Noop, Upgrade, Connect, Disconnect, Event, Ack, ConnectError };
    Kind kind = Kind::Invalid;
    std::string nsp = "/";
    std::optional<int64_t> ackId;
    OpenInfo open;            // Open
    std::string eventName;    // Event
    std::string arguments;    // Event, Ack: JSON array text of the arguments
    std::string payload;      // Connect, ConnectError: the JSON object text (may be empty); Ping/Pong: probe text
    std::string error;        // Invalid
};

// Never throws: malformed text comes back as Kind::Invalid.
Frame DecodeFrame(std::string_view text);

std::string EncodePong(std::string_view probe = {});
// "40" plus the auth object's JSON text, when there is one.
std::string EncodeConnect(std::string_view authJson = {});
std::string EncodeDisconnect();
// `argumentJson` is one JSON value; the frame carries ["name", value].
std::string EncodeEvent(std::string_view eventName, std::string_view argumentJson);

}  // namespace Korvel::SocketIo
