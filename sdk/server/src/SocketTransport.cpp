// The one translation unit that includes Boost.Beast (it costs seconds and
// hundreds of megabytes to compile): the WebSocket on a worker thread.

#include "SocketTransport.h"

#include <cmath>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "SessionFrames.h"
#include "SocketAddress.h"
#include "sdk/server/socket/SocketIoCodec.h"

namespace Korvel::SocketIo {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using namespace std::chrono_literals;

// Applied to each stage of connecting on its own, so a whole attempt can take longer than this.
constexpr auto CONNECT_TIMEOUT = 10s;
// The most one read asks for; a bigger message arrives in several pieces.
constexpr size_t READ_CHUNK = 64 * 1024;

// The WebSocket behind one interface, plain or over TLS.
class Connection {
public:
    virtual ~Connection() = default;
    virtual awaitable<void> Open(const Endpoint& endpoint, const std::string& target) = 0;
    // May deliver only part of a message; MessageDone tells whether the last piece has arrived.
    virtual awaitable<size_t> ReadSome(beast::flat_buffer& buffer) = 0;
    virtual bool MessageDone() const = 0;
    virtual bool GotText() const = 0;
    // One write at a time: the next may start only after done has been called, which is a rule of
    // Beast's streams.
    virtual void Write(std::shared_ptr<std::string> text, std::function<void(beast::error_code)> done) = 0;
    virtual void SetIdleTimeout(std::chrono::milliseconds idle) = 0;
    // Makes pending reads and writes finish with an error, which is what wakes a coroutine waiting
    // on them.
    virtual void Abort() = 0;
};

// Instantiated for a plain TCP stream and for a TLS stream, so the session code in BeastTransport
// never has to know which it drives.
template <class Ws>
class ConnectionOf : public Connection {
public:
    template <class... Args>
    explicit ConnectionOf(Args&&... args) : _ws(std::forward<Args>(args)...) {}

    awaitable<void> Open(const Endpoint& endpoint, const std::string& target) override {
        auto executor = co_await asio::this_coro::executor;
        tcp::resolver resolver(executor);
        auto& lowest = beast::get_lowest_layer(_ws);
        lowest.expires_after(CONNECT_TIMEOUT);
        auto results = co_await resolver.async_resolve(endpoint.host, endpoint.port, use_awaitable);
        co_await lowest.async_connect(results, use_awaitable);
        // The plain stream has no TLS layer, so this block must be left out at compile time or
        // that instantiation would not build.
        if constexpr (!std::is_same_v<Ws, websocket::stream<beast::tcp_stream>>) {
            auto& tls = _ws.next_layer();
            // The host name has to be set before the handshake, because a server with several host
            // names picks its certificate by it.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), endpoint.host.c_str()))
                throw beast::system_error(beast::error_code(static_cast<int>(::ERR_get_error()),
                                                            asio::error::get_ssl_category()));
            tls.set_verify_callback(ssl::host_name_verification(endpoint.host));
            lowest.expires_after(CONNECT_TIMEOUT);
            co_await tls.async_handshake(ssl::stream_base::client, use_awaitable);
        }
        // The WebSocket stream has its own timers from here on. A TCP deadline left running would
        // cut off a healthy connection.
        lowest.expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = CONNECT_TIMEOUT;
        // Holds until the service's opening frame arrives and SetIdleTimeout puts the negotiated
        // value in its place.
        timeout.idle_timeout = CONNECT_TIMEOUT;
        // The engine protocol sends its own pings as text frames, so WebSocket-level pings are not
        // needed.
        timeout.keep_alive_pings = false;
        _ws.set_option(timeout);
        _ws.read_message_max(0);  // frames over the limit are dropped by the reader, not fatal
        _ws.text(true);
        std::string host = endpoint.host;
        // An IPv6 literal needs brackets before the port is added: ::1 with port 8080 becomes
        // [::1]:8080.
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        co_await _ws.async_handshake(host + ":" + endpoint.port, target, use_awaitable);
    }

    awaitable<size_t> ReadSome(beast::flat_buffer& buffer) override {
        co_return co_await _ws.async_read_some(buffer, READ_CHUNK, use_awaitable);
    }
    bool MessageDone() const override { return _ws.is_message_done(); }
    bool GotText() const override { return _ws.got_text(); }

    void Write(std::shared_ptr<std::string> text, std::function<void(beast::error_code)> done) override {
        // The lambda's copy of text keeps the bytes alive until the write completes; the buffer
        // itself only points at them.
        _ws.async_write(asio::buffer(*text), [text, done = std::move(done)](beast::error_code ec, size_t) { done(ec); });
    }

    void SetIdleTimeout(std::chrono::milliseconds idle) override {
        // set_option replaces all the timeouts together, so the handshake value is repeated here.
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = CONNECT_TIMEOUT;
        timeout.idle_timeout = idle;
        timeout.keep_alive_pings = false;
        _ws.set_option(timeout);
    }

    void Abort() override {
        // The socket may already be closed or never have been opened, so errors are of no
        // interest. No WebSocket close frame is sent.
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

private:
    Ws _ws;
};

// Keeps one session at a time alive on a single worker thread. Run loops over connection attempts,
// Attempt reads frames until the session ends, and EndSession reports the outcome and hands back
// unsent frames. Public methods post their work to _io, so session state, queue and options are
// touched by the worker alone and need no lock. Results travel the other way through _events,
// under its mutex.
class BeastTransport : public Transport {
public:
    explicit BeastTransport(TransportOptions options)
        : _options(std::move(options)), _timer(_io), _random(std::random_device{}()) {}

    ~BeastTransport() override {
        // Stop only posts a request; the join waits until the worker has acted on it. Members may
        // be destroyed only after that, since the coroutine uses them.
        Stop();
        if (_thread.joinable()) _thread.join();
    }

    void Start() override {
        if (_thread.joinable()) return;
        // Queued before the thread starts, because run returns as soon as the context has no work.
        // For the same reason the thread ends by itself once Run is done.
        asio::co_spawn(_io, Run(), asio::detached);
        _thread = std::thread([this] { _io.run(); });
    }

    void Stop() override {
        // Posted so that it cannot race with the coroutine. Cancelling the timer ends a back-off
        // wait, and Abort ends pending socket work.
        asio::post(_io, [this] {
            _stopping = true;
            _timer.cancel();
            if (_connection) _connection->Abort();
        });
    }

    void SetQuery(std::map<std::string, std::string> query) override {
        asio::post(_io, [this, query = std::move(query)]() mutable { _options.query = std::move(query); });
    }

    void Send(std::string frame, uint64_t generation) override {
        asio::post(_io, [this, frame = std::move(frame), generation]() mutable {
            // Checked on the worker because the session may have changed since the caller looked.
            // A frame stamped 3 that arrives during session 4 goes back and can be sent again with
            // the new number.
            if (!_session.namespaceConnected || generation != _session.generation) {
                Push({TransportEvent::Kind::Returned, {}, generation, {std::move(frame)}});
                return;
            }
            Queue(std::move(frame), true);
        });
    }

    std::vector<TransportEvent> Take() override {
        std::lock_guard lock(_eventsMutex);
        std::vector<TransportEvent> taken;
        // Swapping keeps the lock short, and handlers later run on the taken batch without holding
        // it.
        taken.swap(_events);
        return taken;
    }

private:
    struct Outgoing {
        std::string text;
        bool fromCaller;  // handed to Send, so it goes back when unsent
    };

    void Push(TransportEvent event) {
        std::lock_guard lock(_eventsMutex);
        _events.push_back(std::move(event));
    }

    std::string Target(const Endpoint& endpoint) const { return HandshakeTarget(endpoint, _options.query); }

    std::chrono::milliseconds Backoff(int attempts) {
        // With the default options the base delays are 1, 2, 4, then 5 seconds, since 8 is capped.
        // Limiting the exponent to 16 keeps the power small however long the service is away.
        double delay = _options.reconnectDelaySeconds * std::pow(2.0, std::min(attempts, 16));
        delay = std::min(delay, _options.reconnectDelayMaxSeconds);
        std::uniform_real_distribution<double> jitter(-_options.randomizationFactor, _options.randomizationFactor);
        // With a factor of 0.5 a base of 1 second becomes anything from 0.5 to 1.5 seconds, which
        // spreads out clients that lost the service together.
        delay *= 1.0 + jitter(_random);
        // Jitter can push the delay past the maximum again, so it is capped a second time; the
        // lower bound prevents a busy loop. std::clamp requires reconnectDelayMaxSeconds to be at
        // least 0.05.
        delay = std::clamp(delay, 0.05, _options.reconnectDelayMaxSeconds);
        return std::chrono::milliseconds(static_cast<int64_t>(delay * 1000));
    }

    awaitable<void> Run() {
        int attempts = 0;
        while (!_stopping) {
            // This reason stands when Attempt returns normally, as it does when the service ends
            // the session.
            std::string why = "connection closed";
            try {
                co_await Attempt();
            } catch (const beast::system_error& error) {
                why = error.code() == beast::error::timeout ? "no answer from the service (timed out)"
                                                            : error.code().message();
            } catch (const std::exception& error) {
                why = error.what();
            }
            // Must be read first, because EndSession clears the flag.
            const bool wasConnected = _session.namespaceConnected;
            EndSession(why);
            if (_stopping || _session.noReconnect) break;
            // Only a session that reached its namespace resets the back-off. A service that
            // accepts the socket but then refuses keeps getting longer pauses.
            if (wasConnected) attempts = 0;
            _timer.expires_after(Backoff(attempts++));
            beast::error_code ignored;
            // Cancelling the timer would normally throw here; the error is redirected so that the
            // loop condition can see _stopping instead.
            co_await _timer.async_wait(asio::redirect_error(use_awaitable, ignored));
        }
        _connection.reset();
    }

    awaitable<void> Attempt() {
        const auto endpoint = ParseAddress(_options.address);
        if (!endpoint) {
            // A malformed address would fail the same way each time, so retrying is turned off.
            _session.noReconnect = true;
            throw std::invalid_argument("\"" + _options.address + "\" is not an http, https, ws or wss address");
        }
        auto executor = co_await asio::this_coro::executor;
        if (endpoint->tls) {
            if (!_tls) {
                _tls.emplace(ssl::context::tls_client);
                _tls->set_default_verify_paths();
                if (!_options.caFile.empty()) _tls->load_verify_file(_options.caFile);
                _tls->set_verify_mode(ssl::verify_peer);
            }
            _connection = std::make_shared<ConnectionOf<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(
                executor, *_tls);
        } else {
            _connection = std::make_shared<ConnectionOf<websocket::stream<beast::tcp_stream>>>(executor);
        }
        // This second owner keeps the stream alive for as long as the coroutine is suspended
        // inside one of its operations.
        auto connection = _connection;
        if (_stopping) co_return;
        co_await connection->Open(*endpoint, Target(*endpoint));

        beast::flat_buffer buffer;
        std::string message;
        bool oversized = false;
        for (;;) {
            co_await connection->ReadSome(buffer);
            if (!oversized) {
                message += beast::buffers_to_string(buffer.data());
                // The check follows the append, so memory use can pass the limit by one chunk at
                // most. A message of exactly _maxFrameBytes is accepted.
                if (message.size() > _maxFrameBytes) {
                    oversized = true;
                    // Swapping with an empty string releases the memory, which clear would keep.
                    // Later pieces are still read and thrown away until the message ends, so the
                    // next one starts cleanly.
                    std::string().swap(message);
                }
            }
            // The buffer is reused; bytes left in it would be appended again after the next read.
            buffer.consume(buffer.size());
            if (!connection->MessageDone()) continue;
            if (oversized) {
                Push({TransportEvent::Kind::Warning,
                      "socket: dropped a frame over " + std::to_string(_maxFrameBytes) + " bytes from the service"});
            } else if (!connection->GotText()) {
                Push({TransportEvent::Kind::Warning, "socket: dropped a binary frame from the service"});
            } else if (!HandleFrame(message)) {
                co_return;
            }
            oversized = false;
            message.clear();
        }
    }

    // False when the session is over.
    bool HandleFrame(const std::string& text) {
        const Frame frame = DecodeFrame(text);
        // The session rules update _session and may push events through the callback. Only steps
        // that need the connection or the queue come back to be handled here.
        switch (ApplySessionFrame(frame, _session, [this](TransportEvent e) { Push(std::move(e)); })) {
            case FrameStep::Open:
                _maxFrameBytes = std::max<size_t>(_options.maxFrameBytes, 1);
                // The service pings once per interval, so silence for interval plus timeout means
                // it is gone: 25000 and 20000 ms give 45 seconds.
                _connection->SetIdleTimeout(
                    std::chrono::milliseconds(frame.open.pingIntervalMs + frame.open.pingTimeoutMs));
                // Marked as not from the caller: protocol frames belong to this session and must
                // not be handed back for the next.
                Queue(EncodeConnect(), false);
                return true;
            case FrameStep::Ping:
                Queue(EncodePong(frame.payload), false);
                return true;
            case FrameStep::End:
                return false;
            case FrameStep::Continue:
                break;
        }
        return true;
    }

    void EndSession(const std::string& why) {
        if (_connection) _connection->Abort();
        std::vector<std::string> unsent;
        // A frame whose write has not completed is still in the queue, so it is returned along
        // with those never started.
        for (auto& out : _outgoing)
            if (out.fromCaller) unsent.push_back(std::move(out.text));
        _outgoing.clear();
        _writing = false;
        // Completions of the old connection can still run later; the new number makes them leave
        // the fresh queue alone.
        ++_writeSession;
        if (_session.namespaceConnected) {
            _session.namespaceConnected = false;
            // Sent before Returned, so the receiver already counts itself as disconnected and
            // keeps the frames instead of sending them to the ended session.
            Push({TransportEvent::Kind::Disconnected, why, _session.generation});
        } else if (!_stopping) {
            Push({TransportEvent::Kind::Error, why});
        }
        if (!unsent.empty()) Push({TransportEvent::Kind::Returned, {}, _session.generation, std::move(unsent)});
    }

    void Queue(std::string text, bool fromCaller) {
        _outgoing.push_back({std::move(text), fromCaller});
        WriteNext();
    }

    void WriteNext() {
        if (_writing || _outgoing.empty() || !_connection) return;
        // The frame stays at the front until its write succeeds. After an error _writing is false
        // but the frame remains, so EndSession can give it back.
        _writing = true;
        // A copy, because EndSession may move the queued text away while the write is still using
        // its bytes.
        auto text = std::make_shared<std::string>(_outgoing.front().text);
        const uint64_t session = _writeSession;
        _connection->Write(text, [this, session](beast::error_code ec) {
            if (session != _writeSession) return;  // that session is gone; its queue went back already
            _writing = false;
            if (ec) return;  // the reader sees the broken connection and ends the session
            _outgoing.pop_front();
            WriteNext();
        });
    }

    TransportOptions _options;
    // Declared before the timer and the connection, which are built on it, so it is also destroyed
    // after them.
    asio::io_context _io;
    asio::steady_timer _timer;
    std::thread _thread;
    std::optional<ssl::context> _tls;
    std::shared_ptr<Connection> _connection;
    std::deque<Outgoing> _outgoing;
    bool _writing = false;
    // Counts ended attempts, including those that never connected, which sets it apart from
    // _session.generation.
    uint64_t _writeSession = 0;
    bool _stopping = false;
    SessionState _session;
    // In force until the opening frame, when the configured limit takes over.
    size_t _maxFrameBytes = 1000000;
    std::mt19937 _random;

    // Guards _events and nothing else.
    std::mutex _eventsMutex;
    std::vector<TransportEvent> _events;
};

}  // namespace

// Returns the transport idle; no thread or connection exists until Start. Callers see only the
// interface, which keeps Boost out of their includes.
std::unique_ptr<Transport> MakeTransport(TransportOptions options) {
    return std::make_unique<BeastTransport>(std::move(options));
}

}  // namespace Korvel::SocketIo
