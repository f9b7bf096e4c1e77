// The socket client's network side in the browser: the page's own WebSocket
// (the browser does TLS and checks the certificate), driven by its callbacks
// on the main thread between frames. It speaks the same engine-level
// protocol as the desktop transport: handshake, pings, namespace connect,
// reconnection with back-off.

#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "../SocketAddress.h"
#include "../SessionFrames.h"
#include "../SocketTransport.h"
#include "sdk/server/socket/SocketIoCodec.h"

namespace Korvel::SocketIo {

namespace {

// Limits opening the WebSocket and receiving the handshake together, because nothing re-arms the
// timer when the socket merely opens.
constexpr double CONNECT_TIMEOUT_MS = 10000;

// Holds at most one socket at a time; a _socket of 0 means none. The idle timer runs while a
// socket exists, the retry timer between two attempts. Callbacks only queue events, and the owner
// collects them with Take. Callbacks and timers keep a raw pointer to this object, so it has to
// stay at its address and cancel them before it dies.
class BrowserTransport : public Transport {
public:
    explicit BrowserTransport(TransportOptions options)
        : _options(std::move(options)), _random(std::random_device{}()) {}

    ~BrowserTransport() override {
        // Unlike Stop, destruction queues no event, since nobody could take it any more.
        _stopping = true;
        CancelTimers();
        CloseSocket();
    }

    void Start() override {
        if (_started) return;
        _started = true;
        Attempt();
    }

    void Stop() override {
        if (_stopping) return;
        // Raised before EndSession, so an attempt that never connected ends without an Error
        // event, while a connected session still reports Disconnected. The flag is never lowered,
        // so Start cannot revive a stopped transport.
        _stopping = true;
        CancelTimers();
        EndSession("connection closed");
    }

    // Attempt reads the query when it builds the URL, so a change takes effect with the next
    // connection and not on the open one.
    void SetQuery(std::map<std::string, std::string> query) override { _options.query = std::move(query); }

    void Send(std::string frame, uint64_t generation) override {
        // A frame made for generation 3 is refused once the session is at generation 4. A refused
        // frame comes back whole in a Returned event with the caller's generation, and it is moved
        // only after Write has finished with it.
        if (!_session.namespaceConnected || generation != _session.generation || !Write(frame)) {
            _events.push_back({TransportEvent::Kind::Returned, {}, generation, {std::move(frame)}});
        }
    }

    std::vector<TransportEvent> Take() override {
        std::vector<TransportEvent> taken;
        // The swap leaves the queue empty, so an event is handed out once.
        taken.swap(_events);
        return taken;
    }

private:
    void Push(TransportEvent event) { _events.push_back(std::move(event)); }

    void Attempt() {
        if (_stopping) return;
        const auto endpoint = ParseAddress(_options.address);
        if (!endpoint) {
            Push({TransportEvent::Kind::Error, "\"" + _options.address + "\" is not an http, https, ws or wss address"});
            return;  // no reconnection: the address will not get better
        }
        std::string host = endpoint->host;
        // A colon in the host means an IPv6 literal, which a URL needs in brackets: host ::1 with
        // port 443 becomes [::1]:443.
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        const std::string url =
            std::string(endpoint->tls ? "wss://" : "ws://") + host + ":" + endpoint->port + HandshakeTarget(*endpoint, _options.query);
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        // This is a borrowed pointer, so url has to live until emscripten_websocket_new has
        // returned.
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            // There is no socket yet, so SessionOver would return at its first check; Failed
            // reports the error and schedules the retry itself.
            Failed("the browser refused the WebSocket to " + url);
            return;
        }
        _socket = socket;
        emscripten_websocket_set_onmessage_callback(socket, this, &BrowserTransport::OnMessage);
        emscripten_websocket_set_onerror_callback(socket, this, &BrowserTransport::OnError);
        emscripten_websocket_set_onclose_callback(socket, this, &BrowserTransport::OnClose);
        ArmIdleTimer(CONNECT_TIMEOUT_MS);
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
        auto* self = static_cast<BrowserTransport*>(user);
        // An event from a socket that is no longer the current one must not touch the present
        // session.
        if (event->socket != self->_socket) return EM_TRUE;
        if (!event->isText) {
            self->Push({TransportEvent::Kind::Warning, "socket: dropped a binary frame from the service"});
            return EM_TRUE;
        }
        // The extra byte allows for the terminating zero: with a limit of 1000, a text of 1000
        // bytes arrives as 1001 and passes. A longer frame is dropped with a warning and the
        // session goes on.
        if (event->numBytes > self->_maxFrameBytes + 1) {
            self->Push({TransportEvent::Kind::Warning, "socket: dropped a frame over " +
                                                           std::to_string(self->_maxFrameBytes) + " bytes from the service"});
            return EM_TRUE;
        }
        // Text frames arrive with a terminating zero counted in numBytes.
        std::string text(reinterpret_cast<const char*>(event->data), event->numBytes);
        if (!text.empty() && text.back() == '\0') text.pop_back();
        if (!self->HandleFrame(text)) self->SessionOver("connection closed");
        return EM_TRUE;
    }

    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent* event, void* user) {
        auto* self = static_cast<BrowserTransport*>(user);
        if (event->socket == self->_socket) self->SessionOver("the WebSocket to the service failed");
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* user) {
        auto* self = static_cast<BrowserTransport*>(user);
        if (event->socket == self->_socket)
            self->SessionOver("connection closed (code " + std::to_string(event->code) + ")");
        return EM_TRUE;
    }

    static void OnIdle(void* user) {
        auto* self = static_cast<BrowserTransport*>(user);
        // The timeout has fired, so its id is spent and EndSession must not clear it again.
        self->_idleTimer = 0;
        self->SessionOver("no answer from the service (timed out)");
    }

    static void OnRetry(void* user) {
        auto* self = static_cast<BrowserTransport*>(user);
        self->_retryTimer = 0;
        self->Attempt();
    }

    // False when the session is over.
    bool HandleFrame(const std::string& text) {
        const Frame frame = DecodeFrame(text);
        switch (ApplySessionFrame(frame, _session, [this](TransportEvent e) { Push(std::move(e)); })) {
            case FrameStep::Open:
                _maxFrameBytes = std::max<size_t>(_options.maxFrameBytes, 1);
                // With an interval of 25000 ms and a timeout of 20000 ms, the session ends after
                // 45000 ms without a ping. Pings restart this timer; frames handled as Continue do
                // not.
                _idleMs = static_cast<double>(frame.open.pingIntervalMs + frame.open.pingTimeoutMs);
                ArmIdleTimer(_idleMs);
                Write(EncodeConnect());
                return true;
            case FrameStep::Ping:
                ArmIdleTimer(_idleMs);
                Write(EncodePong(frame.payload));
                return true;
            case FrameStep::End:
                return false;
            case FrameStep::Continue:
                break;
        }
        return true;
    }

    bool Write(const std::string& text) {
        if (_socket <= 0) return false;
        return emscripten_websocket_send_utf8_text(_socket, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
    }

    // The attempt or the session ended: report it and, unless told not to,
    // try again after the back-off.
    void SessionOver(const std::string& why) {
        // A failing socket can raise an error and then a close. The first one resets _socket, so
        // the second neither reports again nor starts another retry timer.
        if (_socket <= 0) return;
        // Read before EndSession clears the flag. A session that had connected restarts the
        // back-off at exponent 0, while failed attempts keep lengthening it.
        const bool wasConnected = _session.namespaceConnected;
        EndSession(why);
        if (_stopping || _session.noReconnect) return;
        if (wasConnected) _attempts = 0;
        _retryTimer = emscripten_set_timeout(&BrowserTransport::OnRetry, Backoff(_attempts++), this);
    }

    void Failed(const std::string& why) {
        Push({TransportEvent::Kind::Error, why});
        if (_stopping || _session.noReconnect) return;
        _retryTimer = emscripten_set_timeout(&BrowserTransport::OnRetry, Backoff(_attempts++), this);
    }

    void EndSession(const std::string& why) {
        if (_idleTimer) emscripten_clear_timeout(_idleTimer);
        _idleTimer = 0;
        CloseSocket();
        // An established session ends with Disconnected and its generation; an attempt that never
        // got that far ends with Error.
        if (_session.namespaceConnected) {
            _session.namespaceConnected = false;
            Push({TransportEvent::Kind::Disconnected, why, _session.generation});
        } else if (!_stopping) {
            Push({TransportEvent::Kind::Error, why});
        }
    }

    void CloseSocket() {
        if (_socket <= 0) return;
        emscripten_websocket_close(_socket, 1000, "");
        // Deleting drops the callbacks, so nothing of this socket comes back.
        emscripten_websocket_delete(_socket);
        // Zero turns later calls into no-ops and makes Write fail, so Send returns its frames.
        _socket = 0;
    }

    void ArmIdleTimer(double ms) {
        if (_idleTimer) emscripten_clear_timeout(_idleTimer);
        _idleTimer = emscripten_set_timeout(&BrowserTransport::OnIdle, ms, this);
    }

    void CancelTimers() {
        if (_idleTimer) emscripten_clear_timeout(_idleTimer);
        if (_retryTimer) emscripten_clear_timeout(_retryTimer);
        _idleTimer = _retryTimer = 0;
    }

    // Returns milliseconds from settings in seconds. With a delay of 1, a maximum of 5 and a
    // factor of 0.5, attempt 0 gives 0.5 to 1.5 s. Attempt 3 gives 8, cut to 5, spread to between
    // 2.5 and 7.5 and cut to 5 again. The cap of 16 on the exponent keeps the power small however
    // long the service stays away.
    double Backoff(int attempts) {
        double delay = _options.reconnectDelaySeconds * std::pow(2.0, std::min(attempts, 16));
        delay = std::min(delay, _options.reconnectDelayMaxSeconds);
        std::uniform_real_distribution<double> jitter(-_options.randomizationFactor, _options.randomizationFactor);
        delay *= 1.0 + jitter(_random);
        delay = std::clamp(delay, 0.05, _options.reconnectDelayMaxSeconds);
        return delay * 1000.0;
    }

    TransportOptions _options;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    int _idleTimer = 0, _retryTimer = 0;
    double _idleMs = CONNECT_TIMEOUT_MS;
    int _attempts = 0;
    bool _started = false, _stopping = false;
    SessionState _session;
    size_t _maxFrameBytes = 1000000;
    std::mt19937 _random;
    std::vector<TransportEvent> _events;
};

}  // namespace

// The transport comes back idle; no connection is tried before Start.
std::unique_ptr<Transport> MakeTransport(TransportOptions options) {
    return std::make_unique<BrowserTransport>(std::move(options));
}

}  // namespace Korvel::SocketIo
