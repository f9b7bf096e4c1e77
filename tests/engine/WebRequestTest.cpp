/*
 * Runs web requests against an HTTP server on the loopback address in the same process and checks
 * their results, limits, redirects, callbacks and aborts. The tests stand in for the frame loop:
 * they send a request, then pump until it is done or its callback has run. The server runs on its
 * own thread and is started and stopped once per test suite, so the plain fixture and the two
 * table-driven ones each get a fresh one. A test must end with no request active, which the
 * fixture checks after each one.
 */
#include "engine/WebRequest.h"

#include "engine/Log.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

// Readable failure messages for the result tables.
void PrintTo(WebResult result, std::ostream* out) {
    // Indexed by the enum's value, so the names must stand in the order of the enum and a new
    // value needs its name here.
    constexpr const char* NAMES[] = {"InProgress", "Success", "ConnectionError", "ProtocolError"};
    *out << NAMES[static_cast<int>(result)];
}

}  // namespace Engine

namespace {

using namespace std::chrono_literals;
using Engine::WebRequest;
using Engine::WebResult;
using Engine::Log;
using Engine::LogLevel;
namespace WebRequests = Engine::WebRequests;

constexpr int GATE_SIZE = 4;

// A port nobody listens on: bound once to learn a free number, then released.
int ClosedPort() {
    // Binding to port 0 lets the system pick a free port, and getsockname then tells which one it
    // was.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The socket is closed on the failure path too, unless it was never opened. Port 1 is the
        // fallback when no number could be learned.
        if (fd >= 0) ::close(fd);
        return 1;
    }
    ::close(fd);
    // The port comes back in network byte order and must be turned before it goes into a URL.
    return ntohs(address.sin_port);
}

// Stands in for the frame loop, bounded so a broken request cannot hang the run.
bool PumpUntil(const std::function<bool()>& finished) {
    // Longer than the 10 seconds the outcome table gives its requests, so a request's own timeout
    // is reported before this one gives up.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!finished()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequests::Pump();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A request can be done before its callbacks have run, as after Abort, so a test that waits for a
// callback uses PumpUntil with its own condition.
bool PumpUntilDone(WebRequest& request) {
    return PumpUntil([&] { return request.isDone(); });
}

// The server and its flags are static because the suite's set-up and tear-down are static and the
// tests share them. The derived fixtures inherit both functions, which therefore run again for
// each suite.
class WebRequestTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The tear-down of an earlier suite leaves this true. Without the reset /slow would answer
        // at once and the request meant to time out would succeed.
        s_releaseSlow = false;
        // The count never falls while the server runs, so a gate opened in one suite would stay
        // open for the next without this.
        s_gateArrived = 0;
        s_server = std::make_unique<httplib::Server>();
        auto& server = *s_server;
        // Plenty of workers: curl keeps idle connections open and each one
        // holds a worker until the keep-alive runs out.
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server.set_keep_alive_timeout(1);

        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.Get("/unavailable", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("down for maintenance", "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Four seconds outlast the 1-second timeout of the TimedOut case, yet a worker whose
            // client has gone is still freed in the end.
            const auto giveUp = std::chrono::steady_clock::now() + 4s;
            while (!s_releaseSlow && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/cutoff", [](const httplib::Request&, httplib::Response& res) {
            // Promise 100 bytes, send 10, then give up on the connection.
            res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("0123456789", 10);
                // Returning false ends the response with 90 of the 100 announced bytes unsent,
                // which the BodyCutOff case expects to read about in the error.
                return false;
            });
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // The number is the count of redirects still to come: /hops/2 leads to /hops/1, then to
        // /hops/0, which answers.
        server.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left > 0) {
                res.set_redirect("/hops/" + std::to_string(left - 1));
            } else {
                res.set_content("landed", "text/plain");
            }
        });
        // N bytes, streamed without an announced length ("chunked") or with one.
        server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoull(req.matches[1]);
            // The provider is called once per block, so the count has to live between calls. The
            // lambda's captures are const, but what the shared pointer points to can still be
            // advanced.
            auto written = std::make_shared<size_t>(0);
            res.set_chunked_content_provider("application/octet-stream", [total, written](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                // The last block is cut to what is left: 1048577 bytes go out as 16 blocks of
                // 65536 and one of a single byte.
                const size_t n = std::min(block.size(), total - *written);
                // The write fails once the client has closed the connection, as it may on reaching
                // its limit. Returning false then stops the stream instead of producing the rest
                // of 100 MB.
                if (n > 0 && !sink.write(block.data(), n)) return false;
                *written += n;
                // A chunked body has no length to end it, so done() must mark the end. With a
                // total of 0 nothing is written and this is reached on the first call.
                if (*written >= total) sink.done();
                return true;
            });
        });
        server.Get(R"(/announced/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoull(req.matches[1]);
            res.set_content_provider(total, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'y');
                (void)offset;
                // The length passed in is what remains of the announced total, so the smaller of
                // the two never sends too much. The offset does not matter because the bytes are
                // all alike.
                return sink.write(block.data(), std::min(block.size(), length));
            });
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Probe"), "text/plain");
        });
        // Answers only once GATE_SIZE requests are waiting at the same time,
        // which a client that sends one request after another never achieves.
        server.Get("/gate", [](const httplib::Request&, httplib::Response& res) {
            // Waiting releases the mutex, so the other handlers can come in and count themselves.
            // Each waiting request occupies a worker, so the pool must have at least GATE_SIZE of
            // them.
            std::unique_lock lock(s_gateMutex);
            ++s_gateArrived;
            s_gateOpened.notify_all();
            // The predicate looks at the count itself, so the request that completes the group
            // passes without waiting for a notification. After 5 seconds the answer is "alone", so
            // a client that sends one at a time fails a comparison rather than hanging.
            const bool together = s_gateOpened.wait_for(lock, 5s, [] { return s_gateArrived >= GATE_SIZE; });
            res.set_content(together ? "together" : "alone", "text/plain");
        });

        // Binding comes before the thread starts so that the port is known here and a failure can
        // be asserted on the test's own thread.
        s_port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(s_port, 0);
        // The thread uses the server object by reference, so it must be joined before s_server is
        // reset.
        s_thread = std::thread([&server] { server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server.is_running());
    }

    static void TearDownTestSuite() {
        // Closing curl's connections first lets the server's workers finish.
        WebRequests::Shutdown();
        // Handlers still waiting in /slow have to be let go before the server stops, or the join
        // below would wait for them to give up by themselves.
        s_releaseSlow = true;
        // Both checks matter when the set-up failed halfway and there is no server or no running
        // thread.
        if (s_server) s_server->stop();
        if (s_thread.joinable()) s_thread.join();
        s_server.reset();
    }

    void TearDown() override {
        // Every test must leave nothing on the network for the next one.
        EXPECT_EQ(WebRequests::activeCount(), 0u);
    }

    static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(s_port) + path; }

    static inline std::unique_ptr<httplib::Server> s_server;
    static inline std::thread s_thread;
    static inline int s_port = 0;
    // Atomic because the test thread sets it while server workers poll it.
    static inline std::atomic<bool> s_releaseSlow = false;
    static inline std::mutex s_gateMutex;
    static inline std::condition_variable s_gateOpened;
    // Guarded by s_gateMutex while the server runs. The set-up writes it without the lock, before
    // any handler exists.
    static inline int s_gateArrived = 0;
};

// One request and what must come of it. The name also becomes part of the test's name, so it has
// to be unique and made of letters, digits or underscores.
struct OutcomeCase {
    const char* name;
    // A path on the test server, "closed" for a port nobody listens on, or a whole URL.
    std::string target;
    int timeoutSeconds;
    WebResult result;
    long responseCode;  // -1: not checked
    const char* text;   // nullptr: not checked
    // Part of the error text, looked for when the result is not Success. It must not be null in
    // such a case.
    const char* errorPart;
};

// GoogleTest finds this by argument type and prints it for a failing case, instead of the raw
// bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name << " (" << c.target << ")"; }

// The shared fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would bring in a second copy of that base.
class WebRequestOutcome : public WebRequestTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(WebRequestOutcome, FinishesWithExpectedResult) {
    const OutcomeCase& c = GetParam();
    // The table is built before the server has a port, so a path or "closed" becomes a full URL
    // only here. Any other target, such as a file: address, is passed on unchanged.
    std::string url = c.target;
    if (url == "closed") {
        url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok";
    } else if (url.starts_with("/")) {
        url = Url(url);
    }

    auto request = WebRequest::Get(url);
    request->SetTimeout(c.timeoutSeconds);
    EXPECT_EQ(request->result(), WebResult::InProgress);
    EXPECT_EQ(request->progress(), 0.0f);
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request)) << url;

    EXPECT_EQ(request->result(), c.result) << request->error();
    if (c.responseCode >= 0) {
        EXPECT_EQ(request->responseCode(), c.responseCode);
    }
    if (c.text != nullptr) {
        EXPECT_EQ(request->text(), c.text);
    }
    if (c.result == WebResult::Success) {
        EXPECT_EQ(request->error(), "");
    } else {
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
    }
    // Progress reaches 1 for failed requests too, so it says that a request has ended and not that
    // it worked.
    EXPECT_EQ(request->progress(), 1.0f);
    // The URL stays the one asked for, even after redirects have led elsewhere.
    EXPECT_EQ(request->url(), url);
}

// The redirect limit is pinned from both sides: /hops/5 lands on its fifth redirect, /hops/6 would
// need a sixth. A cut-off body still reports 200 because the headers had arrived, while a refused
// connection or a timeout reports 0. The part "onnect" leaves off its first letter so that it
// matches with either a capital or a small one.
INSTANTIATE_TEST_SUITE_P(
    WebRequest, WebRequestOutcome,
    testing::Values(
        OutcomeCase{"Success", "/ok", 10, WebResult::Success, 200, "hello", ""},
        OutcomeCase{"ServerErrorKeepsBody", "/unavailable", 10, WebResult::ProtocolError, 503, "down for maintenance",
                    "HTTP 503"},
        OutcomeCase{"NotFound", "/missing", 10, WebResult::ProtocolError, 404, nullptr, "HTTP 404"},
        OutcomeCase{"RedirectFollowed", "/redirect", 10, WebResult::Success, 200, "hello", ""},
        OutcomeCase{"FiveRedirectsAllowed", "/hops/5", 10, WebResult::Success, 200, "landed", ""},
        OutcomeCase{"SixthRedirectRefused", "/hops/6", 10, WebResult::ConnectionError, -1, nullptr, "redirects"},
        OutcomeCase{"RedirectToLocalFileRefused", "/to-file", 10, WebResult::ConnectionError, -1, nullptr,
                    "only http and https"},
        OutcomeCase{"ConnectionRefused", "closed", 10, WebResult::ConnectionError, 0, nullptr, "onnect"},
        OutcomeCase{"TimedOut", "/slow", 1, WebResult::ConnectionError, 0, nullptr, "timed out"},
        OutcomeCase{"BodyCutOff", "/cutoff", 10, WebResult::ConnectionError, 200, nullptr, "remaining"},
        // Only web protocols are allowed, so a URL from outside cannot read local files.
        OutcomeCase{"LocalFileRefused", "file:///etc/hostname", 10, WebResult::ConnectionError, 0, nullptr, "file"},
        OutcomeCase{"MalformedUrl", "http://[127.0.0.1/ok", 10, WebResult::ConnectionError, 0, nullptr, "URL"}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// The path must end in the number of bytes the server sends, because the test reads the expected
// size from it.
struct BodyCase {
    const char* name;
    std::string path;
    size_t limit;  // 0: the default
    bool accepted;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name << " (" << c.path << ")"; }

class WebRequestBody : public WebRequestTest, public testing::WithParamInterface<BodyCase> {};

// The body is held whole in memory, so its buffer must stay within the limit
// however much the server sends, announced or not.
TEST_P(WebRequestBody, BodyOverTheLimitFailsTheRequest) {
    const BodyCase& c = GetParam();
    auto request = WebRequest::Get(Url(c.path));
    // Zero means "leave the default" in the table and cannot be passed on, since SetMaxBodyBytes
    // refuses it.
    if (c.limit > 0) request->SetMaxBodyBytes(c.limit);
    // Read back from the request, so the cases that use the default are held to the request's own
    // figure.
    const size_t limit = request->maxBodyBytes();
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    // The capacity is compared, not the size, because a string that grows by doubling can reserve
    // far more than it holds. This must hold for refused bodies as well.
    EXPECT_LE(request->text().capacity(), limit);
    if (c.accepted) {
        EXPECT_EQ(request->result(), WebResult::Success) << request->error();
        // Takes the digits after the last slash, so "/bytes/1048576" must give a text of 1048576
        // bytes.
        EXPECT_EQ(request->text().size(), std::stoull(c.path.substr(c.path.rfind('/') + 1)));
    } else {
        // A body that is too large counts as a connection error, although the server itself
        // answered without one.
        EXPECT_EQ(request->result(), WebResult::ConnectionError);
        EXPECT_EQ(request->error(), "answer larger than the limit of " + std::to_string(limit) + " bytes");
    }
}

// 1048576 bytes. The first two cases below rely on this being the default limit: exactly that many
// pass and one more fails.
constexpr size_t MB = 1 << 20;

INSTANTIATE_TEST_SUITE_P(
    WebRequest, WebRequestBody,
    testing::Values(BodyCase{"AtTheDefaultLimit", "/bytes/" + std::to_string(MB), 0, true},
                    BodyCase{"OneByteOver", "/bytes/" + std::to_string(MB + 1), 0, false},
                    BodyCase{"HundredMegabytesStreamed", "/bytes/" + std::to_string(100 * MB), 0, false},
                    BodyCase{"HundredMegabytesAnnounced", "/announced/" + std::to_string(100 * MB), 0, false},
                    BodyCase{"CallerAskedForMore", "/bytes/" + std::to_string(3 * MB), 4 * MB, true},
                    BodyCase{"CallerAskedForLess", "/bytes/" + std::to_string(1000), 999, false}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

struct RedirectCase {
    const char* from;
    const char* to;
    bool allowed;
};

// RedirectRefusal gives the reason for refusing, and an empty string means the redirect may be
// followed. It is called directly, so no server is needed. Moving from http to https is allowed
// but not back, the case of the scheme does not matter, and an empty target is refused.
TEST(WebRedirectPolicy, NoDowngradeAndOnlyWebAddresses) {
    const RedirectCase cases[] = {
        {"http://a.example/x", "http://b.example/y", true},
        {"http://a.example/x", "https://b.example/y", true},
        {"https://a.example/x", "https://b.example/y", true},
        {"HTTPS://a.example/x", "Https://a.example/y", true},
        {"https://a.example/x", "http://a.example/x", false},
        {"HTTPS://a.example/x", "HTTP://a.example/x", false},
        {"http://a.example/x", "file:///etc/passwd", false},
        {"http://a.example/x", "ftp://a.example/x", false},
        {"http://a.example/x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::RedirectRefusal(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
}

TEST_F(WebRequestTest, SendsRequestHeadersLastValueWinning) {
    auto request = WebRequest::Get(Url("/echo-header"));
    request->SetRequestHeader("X-Probe", "first");
    // The name differs from the first in case alone, so this must replace the earlier value rather
    // than add a second header.
    request->SetRequestHeader("x-probe", "lantern 7");
    request->Send();
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_EQ(request->result(), WebResult::Success) << request->error();
    EXPECT_EQ(request->text(), "lantern 7");
}

// Bad values are refused when they are set, with invalid_argument, so a caller learns of them
// before anything is sent. The request is never sent here and so leaves nothing active for the
// tear-down check.
TEST_F(WebRequestTest, RejectsHeadersThatCouldInjectLines) {
    auto request = WebRequest::Get(Url("/ok"));
    EXPECT_THROW(request->SetRequestHeader("X-A", "b\r\nX-Evil: 1"), std::invalid_argument);
    // The length is given because a string made from the bare literal would end at the NUL and
    // lose the byte being tested.
    EXPECT_THROW(request->SetRequestHeader("X-A", std::string("b\0c", 3)), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("X-A\nX-Evil", "1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("Bad:Name", "1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("", "1"), std::invalid_argument);
    EXPECT_THROW(request->SetTimeout(-1), std::invalid_argument);
    EXPECT_THROW(request->SetMaxBodyBytes(0), std::invalid_argument);
}

// Sending fixes a request for good: a second Send or a changed setting throws logic_error, and a
// finished request cannot be sent again. The arguments here are valid on purpose, because
// invalid_argument is itself a logic_error and would satisfy these checks too.
TEST_F(WebRequestTest, IsFrozenOnceSent) {
    auto request = WebRequest::Get(Url("/ok"));
    request->Send();
    EXPECT_THROW(request->Send(), std::logic_error);
    EXPECT_THROW(request->SetRequestHeader("X-Probe", "late"), std::logic_error);
    EXPECT_THROW(request->SetTimeout(5), std::logic_error);
    EXPECT_THROW(request->SetMaxBodyBytes(5), std::logic_error);
    ASSERT_TRUE(PumpUntilDone(*request));
    EXPECT_THROW(request->Send(), std::logic_error);
    EXPECT_EQ(request->result(), WebResult::Success);
}

TEST_F(WebRequestTest, CompletionCallbacksRunOnceEachFromPump) {
    auto request = WebRequest::Get(Url("/ok"));
    int calls = 0;
    request->OnCompleted([&](WebRequest& done) {
        ++calls;
        EXPECT_EQ(&done, request.get());
        EXPECT_TRUE(done.isDone());
        EXPECT_EQ(done.text(), "hello");
    });
    request->Send();
    // Waits for the call itself, since isDone alone would not show that the callback has run.
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // Twenty more pumps would expose a callback that is repeated on later frames.
    for (int frame = 0; frame < 20; ++frame) WebRequests::Pump();
    EXPECT_EQ(calls, 1);

    // Subscribing late still gets exactly one call, on the next frame rather
    // than inside OnCompleted.
    int lateCalls = 0;
    request->OnCompleted([&](WebRequest&) { ++lateCalls; });
    EXPECT_EQ(lateCalls, 0);
    WebRequests::Pump();
    WebRequests::Pump();
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, SeveralRequestsRunAtOnce) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < GATE_SIZE; ++i) {
        requests.push_back(WebRequest::Get(Url("/gate")));
        requests.back()->Send();
    }
    // A request counts as active from Send on, before the first pump.
    EXPECT_EQ(WebRequests::activeCount(), static_cast<size_t>(GATE_SIZE));
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->isDone(); });
    }));
    for (const auto& request : requests) {
        EXPECT_EQ(request->result(), WebResult::Success) << request->error();
        EXPECT_EQ(request->text(), "together");
    }
}

TEST_F(WebRequestTest, DroppedHandleStillCompletes) {
    std::string received;
    std::weak_ptr<WebRequest> watch;
    {
        auto request = WebRequest::Get(Url("/ok"));
        watch = request;
        // Captures the string and not the handle, because a captured shared pointer would itself
        // keep the request alive and spoil both checks on the weak one.
        request->OnCompleted([&received](WebRequest& done) { received = done.text(); });
        request->Send();
    }
    // With the caller's handle gone, the request is still owned elsewhere while it is under way.
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, "hello");
    // Once its callbacks have run, nothing holds the request any more.
    EXPECT_TRUE(watch.expired());
}

TEST_F(WebRequestTest, AbortFinishesAtOnceAndCallsBackOnNextPump) {
    auto request = WebRequest::Get(Url("/slow"));
    int calls = 0;
    request->OnCompleted([&](WebRequest&) { ++calls; });
    request->Send();
    // One pump gives the transfer a chance to begin, so that Abort meets a request already under
    // way.
    WebRequests::Pump();
    request->Abort();

    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_EQ(WebRequests::activeCount(), 0u);
    // Abort does not call back from inside itself. The callback waits for the next pump, so the
    // caller's code is not entered in the middle of its own call.
    EXPECT_EQ(calls, 0);
    WebRequests::Pump();
    EXPECT_EQ(calls, 1);

    // A second Abort changes nothing: the callback is not queued again and the error stays the
    // same.
    request->Abort();
    WebRequests::Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->error(), "aborted");
}

// Aborting an unsent request ends it like any other, so it can no longer be sent.
TEST_F(WebRequestTest, AbortBeforeSendFinishesIt) {
    auto request = WebRequest::Get(Url("/ok"));
    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_THROW(request->Send(), std::logic_error);
}

TEST_F(WebRequestTest, ShutdownAbortsWithoutCallbacksAndAllowsAFreshStart) {
    auto request = WebRequest::Get(Url("/slow"));
    bool called = false;
    request->OnCompleted([&](WebRequest&) { called = true; });
    request->Send();
    WebRequests::Pump();
    // Unlike Abort, Shutdown drops the callbacks, so the pumps below must not deliver them late.
    WebRequests::Shutdown();

    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_EQ(WebRequests::activeCount(), 0u);
    for (int frame = 0; frame < 5; ++frame) WebRequests::Pump();
    EXPECT_FALSE(called);

    // A request sent after Shutdown starts the machinery again. The suites depend on this, because
    // each one shuts it down in its tear-down and the next sends requests once more.
    auto again = WebRequest::Get(Url("/ok"));
    again->Send();
    ASSERT_TRUE(PumpUntilDone(*again));
    EXPECT_EQ(again->result(), WebResult::Success) << again->error();
}

// The network library is loaded by the first request. When it cannot be,
// requests fail with the reason (logged once), nothing crashes, and the
// library found later serves requests as usual.
TEST_F(WebRequestTest, MissingNetworkLibraryFailsRequestsClearly) {
    // The destructor puts the usual library back even when an ASSERT leaves the test early.
    // Otherwise the tests after it would go on looking for the absent one.
    struct Restore {
        ~Restore() { WebRequests::UseNetworkLibraryForTests({}); }
    } restore;
    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        // The text arrives as a view, so it is copied into a string to be read after the log call
        // has returned.
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    WebRequests::UseNetworkLibraryForTests({"libbeatstage-absent-network.so.4"});
    // Two attempts are needed to show the difference: each request carries the reason in its own
    // error, while the log gets a single line for both.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto request = WebRequest::Get(Url("/ok"));
        request->Send();
        ASSERT_TRUE(PumpUntilDone(*request));
        EXPECT_EQ(request->result(), WebResult::ConnectionError);
        EXPECT_NE(request->error().find("cannot load the web request library"), std::string::npos) << request->error();
        EXPECT_NE(request->error().find("libbeatstage-absent-network.so.4"), std::string::npos) << request->error();
    }
    Log::RemoveSink(sink);
    // An ASSERT because the next line reads errors[0], which must exist.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("web requests fail"), std::string::npos) << errors[0];

    // An empty list brings back the default library. It is done here, ahead of the destructor, so
    // that the last request shows that an earlier failure to load is not final.
    WebRequests::UseNetworkLibraryForTests({});
    auto found = WebRequest::Get(Url("/ok"));
    found->Send();
    ASSERT_TRUE(PumpUntilDone(*found));
    EXPECT_EQ(found->result(), WebResult::Success) << found->error();
    EXPECT_EQ(found->text(), "hello");
}

}  // namespace
