#pragma once

// The socket client's network side: one worker thread that keeps a WebSocket
// to the service, speaks the engine-level protocol (handshake, pings,
// namespace connect), reconnects with back-off, and hands everything else to
// the main thread as TransportEvents. Only SocketTransport.cpp sees Boost.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::SocketIo {

struct TransportOptions {
    std::string address;  // http, https, ws or wss URL
    std::map<std::string, std::string> query;
    std::string caFile;
    double reconnectDelaySeconds = 1.0;
    double reconnectDelayMaxSeconds = 5.0;
    double randomizationFactor = 0.5;
    // Bigger frames from the server are dropped whole; the connection stays.
    size_t maxFrameBytes = 1000000;
};

struct TransportEvent {
    enum class Kind {
        Connected,     // namespace connected; `text` is the namespace, `generation` numbers the session
        Disconnected,  // a connected session ended; `text` says why
        Error,         // an attempt failed or the server refused the namespace; `text` says why
        Frame,         // a socket packet for the main thread (events, acks), as received
        Returned,      // frames handed to Send that were not written; `frames` in order
        Warning,       // a line for the log
        Debug,
    };
    Kind kind;
    std::string text = {};
    uint64_t generation = 0;
    std::vector<std::string> frames = {};
};

class Transport {
public:
    virtual ~Transport() = default;
    // Starts the worker and the first connection attempt.
    virtual void Start() = 0;
    // Closes the connection and stops reconnecting; the worker ends.
    virtual void Stop() = 0;
    // Query parameters for the next connection attempt.
    virtual void SetQuery(std::map<std::string, std::string> query) = 0;
    // Writes `frame` when session `generation` is the live one; otherwise the
    // frame comes back in a Returned event.
    virtual void Send(std::string frame, uint64_t generation) = 0;
    // Main thread: everything that happened since the last call, in order.
    virtual std::vector<TransportEvent> Take() = 0;
};

std::unique_ptr<Transport> MakeTransport(TransportOptions options);

}  // namespace Korvel::SocketIo
