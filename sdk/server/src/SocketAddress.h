#pragma once

// The service's address as both socket transports (Boost.Beast on the
// desktop, the browser's WebSocket on the web) read it.

#include <map>
#include <optional>
#include <string>

namespace Korvel::SocketIo {

struct Endpoint {
    bool tls = false;
    std::string host;
    std::string port;
    std::string path;
};

// http, https, ws or wss; the path defaults to the service's mount point
// "/socket.io/". Empty when the address is none of those.
std::optional<Endpoint> ParseAddress(const std::string& address);

// Percent-escapes everything but the unreserved characters.
std::string Escape(const std::string& text);

// The path and query of the WebSocket handshake: the engine-level
// protocol's own parameters, then the caller's (any that would override
// those are left out).
std::string HandshakeTarget(const Endpoint& endpoint, const std::map<std::string, std::string>& query);

}  // namespace Korvel::SocketIo
