/*
 * Runs the calling thread's half of the socket client: it owns the transport, keeps the handler
 * list and buffers emits that cannot go out yet. Emit sends at once when connected and not held,
 * and otherwise queues; Dispatch takes the worker's events, updates the connection state, calls
 * handlers and flushes the queue. State here changes only through calls on this object, so it can
 * lag behind the worker. Each sent frame therefore carries the session generation, and the
 * transport returns those that missed their session.
 */
#include "sdk/server/socket/SocketManager.h"

#include <exception>

#include "SocketTransport.h"
#include "engine/Log.h"
#include "sdk/server/socket/SocketIoCodec.h"

namespace Korvel::SocketIo {

SocketManager::SocketManager(ManagerOptions options) : _options(std::move(options)) {}

// Closing here can still raise Disconnect, so whatever the handlers refer to must be alive when
// the manager is destroyed.
SocketManager::~SocketManager() { Close(); }

void SocketManager::Open() {
    if (_open) return;
    _open = true;
    TransportOptions options;
    options.address = _options.address;
    options.query = _options.query;
    options.caFile = _options.caFile;
    options.reconnectDelaySeconds = _options.reconnectDelaySeconds;
    options.reconnectDelayMaxSeconds = _options.reconnectDelayMaxSeconds;
    options.randomizationFactor = _options.randomizationFactor;
    options.maxFrameBytes = _options.maxFrameBytes;
    _transport = MakeTransport(std::move(options));
    _transport->Start();
}

// The worker is joined before Disconnect is raised, and events it had queued but Dispatch had not
// taken are lost. Clearing the flags first makes a nested Close from a handler return at once.
// Buffered emits stay for a later Open.
void SocketManager::Close() {
    if (!_open) return;
    _open = false;
    _transport.reset();  // stops and joins the worker
    if (_connected) {
        _connected = false;
        RaiseConnection(ConnectionEventType::Disconnect, "closed by the client");
    }
}

void SocketManager::SetQuery(std::map<std::string, std::string> query) {
    // Kept here as well, because the next Open builds its transport from _options.
    _options.query = query;
    if (_transport) _transport->SetQuery(std::move(query));
}

void SocketManager::Emit(const std::string& eventName, const std::string& argumentJson) {
    std::string frame = EncodeEvent(eventName, argumentJson);
    if (_connected && _transport && !_held) _transport->Send(std::move(frame), _generation);
    else Keep(std::move(frame), false);
}

// Meant for a connect handler: Dispatch flushes right after the handlers return, and the hold
// stops that flush and makes Emit queue. ReleaseKept or a lost connection ends it.
void SocketManager::HoldKept() {
    if (_connected) _held = true;
}

// Goes around both the hold and the buffer, so this event is handed over ahead of everything kept.
// Without a connection it is neither sent nor buffered.
void SocketManager::EmitFirst(const std::string& eventName, const std::string& argumentJson) {
    if (_connected && _transport) _transport->Send(EncodeEvent(eventName, argumentJson), _generation);
    ReleaseKept();
}

void SocketManager::ReleaseKept() {
    _held = false;
    if (_connected) Flush();
}

// _bufferedBytes must change with every push and pop, since the loop below relies on it. Front
// insertion is for frames the transport returned.
void SocketManager::Keep(std::string frame, bool front) {
    _bufferedBytes += frame.size();
    if (front) _buffer.push_front(std::move(frame));
    else _buffer.push_back(std::move(frame));
    // Either limit triggers dropping from the old end. A single frame larger than maxBufferedBytes
    // empties the whole queue, itself included, and the loop then stops at zero bytes.
    while (_buffer.size() > _options.maxBufferedEmits || _bufferedBytes > _options.maxBufferedBytes) {
        // Only the first drop logs here; the rest are counted and Flush reports the total.
        if (_dropped == 0)
            Engine::Log::Warning("socket: too many emits waiting for the connection (" +
                                 std::to_string(_options.maxBufferedEmits) + " or " +
                                 std::to_string(_options.maxBufferedBytes) + " bytes); dropping the oldest");
        ++_dropped;
        _bufferedBytes -= _buffer.front().size();
        _buffer.pop_front();
    }
}

void SocketManager::Flush() {
    if (_dropped > 0) {
        Engine::Log::Warning("socket: " + std::to_string(_dropped) + " emits were dropped while disconnected");
        _dropped = 0;
    }
    while (!_buffer.empty() && _connected && _transport && !_held) {
        std::string frame = std::move(_buffer.front());
        _buffer.pop_front();
        _bufferedBytes -= frame.size();
        _transport->Send(std::move(frame), _generation);
    }
}

int SocketManager::On(const std::string& eventName, EventHandler handler) {
    // Connect is just a filler for the type field: RaiseConnection skips entries without a
    // connectionHandler. Both overloads draw ids from one counter, so Off needs only the id.
    _registrations.push_back({_nextId, eventName, ConnectionEventType::Connect, std::move(handler), nullptr});
    return _nextId++;
}

int SocketManager::On(ConnectionEventType type, ConnectionHandler handler) {
    _registrations.push_back({_nextId, "", type, nullptr, std::move(handler)});
    return _nextId++;
}

// An unknown id is ignored. A handler removed during a raise can still be called in that round,
// because the raise walks a copy.
void SocketManager::Off(int id) {
    std::erase_if(_registrations, [id](const Registration& r) { return r.id == id; });
}

void SocketManager::RaiseConnection(ConnectionEventType type, const std::string& detail) {
    // A copy: handlers may register or remove handlers.
    const auto registrations = _registrations;
    for (const auto& r : registrations)
        if (r.connectionHandler && r.type == type) r.connectionHandler(detail);
}

void SocketManager::RaiseEvent(const std::string& eventName, const std::string& argumentsJson) {
    const auto registrations = _registrations;
    for (const auto& r : registrations) {
        if (!r.eventHandler || r.eventName != eventName) continue;
        try {
            r.eventHandler(argumentsJson);
        } catch (const std::exception& error) {
            Engine::Log::Error("socket: handler of \"" + eventName + "\" failed: " + error.what());
        }
    }
}

void SocketManager::Dispatch() {
    if (!_transport) return;
    for (auto& event : _transport->Take()) {
        using Kind = TransportEvent::Kind;
        switch (event.kind) {
            case Kind::Connected: {
                // Read before the flag is set below. Close does not reset _everConnected, so
                // opening again after a Close also counts as a reconnect.
                const bool reconnect = _everConnected;
                if (_warnedOffline) Engine::Log::Debug("socket: connected to " + _options.address);
                _connected = true;
                _everConnected = true;
                _warnedOffline = false;
                // Set before the handlers run so that they can emit straight away. Such emits go
                // out ahead of the buffered ones unless HoldKept is called.
                _generation = event.generation;
                RaiseConnection(ConnectionEventType::Connect, event.text);
                if (reconnect) RaiseEvent(RECONNECT, "[]");
                Flush();
                break;
            }
            case Kind::Disconnected:
                _connected = false;
                // A hold belongs to one session; if it survived, the next session's flush would
                // stay blocked.
                _held = false;
                Engine::Log::Warning("socket: lost the connection to " + _options.address + " (" + event.text +
                                     "); reconnecting");
                _warnedOffline = true;
                RaiseConnection(ConnectionEventType::Disconnect, event.text);
                break;
            case Kind::Error:
                // An unreachable service is reported once; the retries stay quiet.
                if (!_warnedOffline) {
                    Engine::Log::Warning("socket: cannot reach " + _options.address + " (" + event.text +
                                         "); retrying quietly");
                    _warnedOffline = true;
                }
                RaiseConnection(ConnectionEventType::Error, event.text);
                break;
            case Kind::Frame:
                // Here text is the event name and the first frame is the JSON array of arguments.
                RaiseEvent(event.text, event.frames.empty() ? "[]" : event.frames.front());
                break;
            case Kind::Returned:
                // Older than anything kept since, so they go first, in their order.
                for (auto it = event.frames.rbegin(); it != event.frames.rend(); ++it) Keep(std::move(*it), true);
                // Returned frames can arrive after the next session is up, and no later connect
                // would flush them.
                if (_connected) Flush();
                break;
            case Kind::Warning: Engine::Log::Warning(event.text); break;
            case Kind::Debug: Engine::Log::Debug(event.text); break;
        }
    }
}

}  // namespace Korvel::SocketIo
