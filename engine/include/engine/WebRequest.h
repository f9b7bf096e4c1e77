#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"

namespace Engine {

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError };

// An HTTP GET that runs over several frames. The transfer is driven by
// WebRequests::Pump() from the frame loop, so nothing here blocks on the
// network and no threads are involved; every accessor and callback is for the
// main thread only.
//
// Redirects are followed for up to MAX_REDIRECTS hops, each one checked with
// RedirectRefusal; a refused hop fails the request.
//
// While a request is in flight the pump keeps it alive, so a caller that only
// cares about the completion callback may drop its handle right after Send().
class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
    struct PrivateTag {};

public:
    static constexpr int DEFAULT_TIMEOUT_SECONDS = 30;
    static constexpr int MAX_REDIRECTS = 5;
    // Answers are held in memory whole, so each request caps its body; a
    // bigger answer fails the request instead of growing without end.
    static constexpr size_t DEFAULT_MAX_BODY_BYTES = 1 << 20;

    static std::shared_ptr<WebRequest> Get(std::string url);

    WebRequest(PrivateTag, std::string url);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before Send only (std::logic_error afterwards). Setting a name again
    // replaces its value. Names must be non-empty tokens and neither part may
    // hold CR or LF (std::invalid_argument), so callers cannot smuggle extra
    // header lines in.
    void SetRequestHeader(std::string name, std::string value);
    // Whole-transfer limit in seconds, redirects included; 0 means none.
    // Before Send only.
    void SetTimeout(int seconds);
    // Largest body accepted, after decompression; a longer one aborts the
    // transfer as a ConnectionError. At least 1. Before Send only.
    void SetMaxBodyBytes(size_t bytes);

    // Starts the transfer; a request can be sent once (std::logic_error).
    WebRequest& Send();
    // Finishes an unfinished request at once as ConnectionError "aborted";
    // completion callbacks still run from the next Pump().
    void Abort();

    bool isDone() const override;
    // Share of the body received, when the server announced its length.
    float progress() const override;

    WebResult result() const { return _result; }
    long responseCode() const { return _responseCode; }
    const std::string& text() const { return _text; }
    const std::string& error() const { return _error; }
    const std::string& url() const { return _url; }
    int timeout() const { return _timeoutSeconds; }
    size_t maxBodyBytes() const { return _maxBodyBytes; }

    // Each callback is called once, from WebRequests::Pump(), after the
    // request is done. One added after completion runs on the next Pump().
    void OnCompleted(std::function<void(WebRequest&)> callback);

private:
    friend struct WebRequestAccess;

    struct Transfer;

    std::string _url;
    std::vector<std::pair<std::string, std::string>> _headers;
    int _timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    size_t _maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    bool _sent = false;
    bool _completionQueued = false;
    WebResult _result = WebResult::InProgress;
    long _responseCode = 0;
    std::string _text;
    std::string _error;
    double _bytesExpected = 0;
    double _bytesReceived = 0;
    std::vector<std::function<void(WebRequest&)>> _callbacks;
    std::unique_ptr<Transfer> _transfer;
};

// Why a request at `fromUrl` must not follow a redirect to `toUrl`, or empty
// when it may: only web addresses are followed, and never from https down to
// plain http, which would hand the request to anyone on the path.
std::string RedirectRefusal(std::string_view fromUrl, std::string_view toUrl);

namespace WebRequests {

// Once per frame: advances every transfer, finishes the ones that ended and
// runs their completion callbacks.
void Pump();
// Transfers still on the network.
size_t activeCount();
// At quit: aborts every transfer without running callbacks (their owners are
// being torn down) and releases the network library. A later Send starts over.
void Shutdown();

// Tests (desktop): the file names the network library is loaded from, which
// happens at the first Send; empty gives the usual ones. Shuts down first,
// so the next Send loads it again from these names.
void UseNetworkLibraryForTests(std::vector<std::string> fileNames);

}  // namespace WebRequests

}  // namespace Engine
