/*
 * Splits a service address into its parts and builds the WebSocket handshake target from them.
 * ParseAddress leaves host, port and path filled and the path ending in a slash, so
 * HandshakeTarget can append the query directly.
 */
#include "SocketAddress.h"

namespace Korvel::SocketIo {

std::optional<Endpoint> ParseAddress(const std::string& address) {
    Endpoint endpoint;
    size_t at = address.find("://");
    if (at == std::string::npos) return std::nullopt;
    const std::string scheme = address.substr(0, at);
    if (scheme == "https" || scheme == "wss") endpoint.tls = true;
    else if (scheme != "http" && scheme != "ws") return std::nullopt;
    std::string rest = address.substr(at + 3);
    const size_t slash = rest.find('/');
    // With no slash, npos makes substr take the whole rest.
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    if (authority.empty()) return std::nullopt;
    // Tested before the plain colon case, because the colons inside a v6 host would mislead rfind:
    // [v6]:9000 gives host v6 and port 9000.
    if (authority.front() == '[') {  // [v6]:port
        const size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        endpoint.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') endpoint.port = authority.substr(close + 2);
    } else if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
        endpoint.host = authority.substr(0, colon);
        endpoint.port = authority.substr(colon + 1);
    } else {
        endpoint.host = authority;
    }
    if (endpoint.host.empty()) return std::nullopt;
    // With wss, no port and the path /rt, the result is port 443 and path /rt/.
    if (endpoint.port.empty()) endpoint.port = endpoint.tls ? "443" : "80";
    // The service's default mount point; an address with its own path keeps it.
    if (path.empty() || path == "/") path = "/socket.io/";
    if (path.back() != '/') path += '/';
    endpoint.path = path;
    return endpoint;
}

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes %20. The unsigned
            // char keeps bytes above 127 from giving a negative index.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HandshakeTarget(const Endpoint& endpoint, const std::map<std::string, std::string>& query) {
    std::string target = endpoint.path + "?EIO=4&transport=websocket";
    for (const auto& [key, value] : query) {
        if (key == "EIO" || key == "transport" || key == "sid" || key == "t") continue;
        // Both halves are escaped so that an & or = inside them cannot split the pair. The map
        // yields them in key order.
        target += "&" + Escape(key) + "=" + Escape(value);
    }
    return target;
}

}  // namespace Korvel::SocketIo
