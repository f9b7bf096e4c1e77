#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::SocketIo {

class Transport;

// The connection events a handler can be registered for.
enum class ConnectionEventType { Connect, Disconnect, Error };

struct ManagerOptions {
    std::string address;
    std::map<std::string, std::string> query;
    std::string caFile;  // extra trusted authorities (PEM) for wss; verification is always on
    double reconnectDelaySeconds = 1.0;
    double reconnectDelayMaxSeconds = 5.0;
    double randomizationFactor = 0.5;
    // Emits made while disconnected wait, oldest dropped first beyond either bound.
    size_t maxBufferedEmits = 1000;
    size_t maxBufferedBytes = 1 << 20;
    size_t maxFrameBytes = 1000000;
};

// The client side of one Socket.IO connection (root namespace). The network
// runs on a worker thread; every handler runs on the main thread inside
// Dispatch, which the owner calls once per frame.
class SocketManager {
public:
    // Handlers get the event's arguments as a JSON array text.
    using EventHandler = std::function<void(const std::string& argumentsJson)>;
    // Connect: the namespace; Disconnect and Error: the reason.
    using ConnectionHandler = std::function<void(const std::string& detail)>;
    static constexpr const char* RECONNECT = "reconnect";

    explicit SocketManager(ManagerOptions options);
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    void Open();
    void Close();
    // Parameters for the next connection attempt.
    void SetQuery(std::map<std::string, std::string> query);

    // Sends at once when connected, else keeps it for the next connection.
    // `argumentJson` is the event's one argument as JSON text.
    void Emit(const std::string& eventName, const std::string& argumentJson);

    // A session that must open with a record the handlers cannot build at
    // once (it waits for an answer) holds back the kept emits and every new
    // one: HoldKept from a connect or "reconnect" handler, then EmitFirst with
    // that record, which goes out ahead of them and releases them. A hold
    // ends with the connection. EmitFirst while disconnected sends nothing:
    // the next session opens with its own record.
    void HoldKept();
    void EmitFirst(const std::string& eventName, const std::string& argumentJson);
    void ReleaseKept();

    int On(const std::string& eventName, EventHandler handler);
    int On(ConnectionEventType type, ConnectionHandler handler);
    void Off(int id);

    // Runs the handlers of everything the worker received, in order. Connect
    // handlers of a session after the first are followed by the "reconnect"
    // handlers; emits kept meanwhile go out after both, in order.
    void Dispatch();

    bool connected() const { return _connected; }
    size_t bufferedCount() const { return _buffer.size(); }

private:
    struct Registration {
        int id;
        std::string eventName;  // empty for connection handlers
        ConnectionEventType type;
        EventHandler eventHandler;
        ConnectionHandler connectionHandler;
    };

    void Keep(std::string frame, bool front);
    void Flush();
    void RaiseConnection(ConnectionEventType type, const std::string& detail);
    void RaiseEvent(const std::string& eventName, const std::string& argumentsJson);

    ManagerOptions _options;
    std::unique_ptr<Transport> _transport;
    std::vector<Registration> _registrations;
    int _nextId = 1;
    bool _open = false;
    bool _connected = false;
    bool _everConnected = false;
    bool _warnedOffline = false;
    bool _held = false;
    uint64_t _generation = 0;
    std::deque<std::string> _buffer;
    size_t _bufferedBytes = 0;
    size_t _dropped = 0;
};

}  // namespace Korvel::SocketIo
