// The desktop transport of WebRequest: libcurl's multi interface, pumped
// from the frame loop. The library is loaded by the first request
// (CurlLibrary), so every call goes through the table it fills.

#include "engine/WebRequest.h"

#include "engine/DataFolder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "CurlLibrary.h"
#include "WebRequestAccess.h"

namespace Engine {

struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The address of the current hop; redirects are checked against it.
    std::string currentUrl;
    int redirects = 0;
    std::chrono::steady_clock::time_point deadline;
    bool bodyTooLarge = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer();
};

namespace {

// The frame loop's view of every transfer. Requests on the network are held
// here, which is what keeps them alive after their callers let go.
struct PumpState {
    bool curlReady = false;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active;

    PumpState() = default;
    PumpState(const PumpState&) = delete;
    PumpState& operator=(const PumpState&) = delete;
    ~PumpState();
};

PumpState& State() {
    static PumpState state;
    return state;
}

// Set once the library is loaded; a transfer exists only after that. A
// plain pointer, so teardown at exit can still reach it.
const CurlLibrary* s_curl = nullptr;

const CurlLibrary& Curl() { return *s_curl; }

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string TrimmedCurlMessage(const char* buffer, CURLcode code) {
    std::string message = buffer[0] != '\0' ? buffer : Curl().easy_strerror(code);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
    return message;
}

}  // namespace

// The curl callbacks and the pump, with access to a request's private state.
struct WebRequestAccess::Transport {
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        const size_t bytes = size * count;
        std::string& text = request->_text;
        if (bytes > request->_maxBodyBytes - text.size()) {
            // Any count other than `bytes` makes curl abort the transfer.
            request->_transfer->bodyTooLarge = true;
            return 0;
        }
        // Grown by hand so the buffer itself never passes the limit: reserve()
        // on a filled string may round up to twice its capacity, on a fresh
        // one it takes the size asked for.
        const size_t needed = text.size() + bytes;
        if (needed > text.capacity()) {
            std::string grown;
            grown.reserve(std::min(std::max(needed, text.capacity() * 2), request->_maxBodyBytes));
            grown.append(text);
            text.swap(grown);
        }
        text.append(data, bytes);
        return bytes;
    }

    static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
        auto* request = static_cast<WebRequest*>(user);
        request->_bytesExpected = static_cast<double>(downloadTotal);
        request->_bytesReceived = static_cast<double>(downloadNow);
        return 0;
    }

    // Takes the request off the network; the caller decides the outcome.
    static std::shared_ptr<WebRequest> DetachFrom(PumpState& state, WebRequest& request) {
        std::shared_ptr<WebRequest> holder;
        if (request._transfer == nullptr) return holder;
        CURL* easy = request._transfer->easy;
        if (auto found = state.active.find(easy); found != state.active.end()) {
            holder = std::move(found->second);
            state.active.erase(found);
        }
        if (state.multi != nullptr && easy != nullptr) Curl().multi_remove_handle(state.multi, easy);
        request._transfer.reset();
        return holder;
    }

    // Sends the transfer on to the next hop; false (with `failure` set) when
    // the hop is refused or cannot be made.
    static bool FollowRedirect(PumpState& state, WebRequest& request, const std::string& next, std::string& failure) {
        WebRequest::Transfer& transfer = *request._transfer;
        if (transfer.redirects >= WebRequest::MAX_REDIRECTS) {
            failure = "more than " + std::to_string(WebRequest::MAX_REDIRECTS) + " redirects";
            return false;
        }
        failure = RedirectRefusal(transfer.currentUrl, next);
        if (!failure.empty()) return false;
        long remainingMs = 0;
        if (request._timeoutSeconds > 0) {
            const auto left = transfer.deadline - std::chrono::steady_clock::now();
            remainingMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
            if (remainingMs <= 0) {
                failure = "timed out after " + std::to_string(request._timeoutSeconds) + " seconds";
                return false;
            }
        }
        CURL* easy = transfer.easy;
        Curl().multi_remove_handle(state.multi, easy);
        ++transfer.redirects;
        transfer.currentUrl = next;
        transfer.errorBuffer[0] = '\0';
        // The redirect's own body is not the answer.
        request._text.clear();
        request._bytesExpected = 0;
        request._bytesReceived = 0;
        CURLcode code = Curl().easy_setopt(easy, CURLOPT_URL, transfer.currentUrl.c_str());
        if (code == CURLE_OK) code = Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, remainingMs);
        if (code != CURLE_OK) {
            failure = Curl().easy_strerror(code);
            return false;
        }
        const CURLMcode added = Curl().multi_add_handle(state.multi, easy);
        if (added != CURLM_OK) {
            failure = Curl().multi_strerror(added);
            return false;
        }
        return true;
    }

    static void Finish(CURL* easy, CURLcode code) {
        auto& state = State();
        auto found = state.active.find(easy);
        if (found == state.active.end()) return;
        std::shared_ptr<WebRequest> request = found->second;

        long status = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        request->_responseCode = status;
        char* location = nullptr;
        if (code == CURLE_OK && IsRedirectStatus(status) &&
            Curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
            // Owned by the handle and gone once it moves on: copied first.
            const std::string next = location;
            std::string failure;
            if (FollowRedirect(state, *request, next, failure)) return;
            DetachFrom(state, *request);
            Fail(*request, "redirect to " + next + " not followed: " + failure);
            return;
        }
        if (request->_transfer->bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            request->_result = WebResult::ConnectionError;
            request->_error = BodyTooLargeMessage(request->_maxBodyBytes);
        } else if (code != CURLE_OK) {
            request->_result = WebResult::ConnectionError;
            request->_error = TrimmedCurlMessage(request->_transfer->errorBuffer, code);
        } else if (status >= 400) {
            // curl treats any complete response as a success; an error status
            // is the server's answer, so its body stays readable.
            request->_result = WebResult::ProtocolError;
            request->_error = "HTTP " + std::to_string(status);
        } else {
            request->_result = WebResult::Success;
        }
        DetachFrom(state, *request);
        QueueCompletion(*request);
    }

    static bool EnsureCurl(std::string& failure) {
        auto& state = State();
        if (s_curl == nullptr) {
            s_curl = CurlLibrary::Get(failure);
            if (s_curl == nullptr) return false;
        }
        if (!state.curlReady) {
            const CURLcode code = Curl().global_init(CURL_GLOBAL_DEFAULT);
            if (code != CURLE_OK) {
                failure = Curl().easy_strerror(code);
                return false;
            }
            state.curlReady = true;
        }
        if (state.multi == nullptr) {
            state.multi = Curl().multi_init();
            if (state.multi == nullptr) {
                failure = "could not create the transfer pool";
                return false;
            }
        }
        return true;
    }

    // Returns an empty string once the transfer is on the network, or why not.
    static std::string StartTransfer(WebRequest& request) {
        std::string failure;
        if (!EnsureCurl(failure)) return failure;

        auto transfer = std::make_unique<WebRequest::Transfer>();
        transfer->easy = Curl().easy_init();
        if (transfer->easy == nullptr) return "could not create a transfer";
        CURL* easy = transfer->easy;

        for (const auto& [name, value] : request._headers) {
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            curl_slist* grown = Curl().slist_append(transfer->headers, line.c_str());
            if (grown == nullptr) return "out of memory";
            transfer->headers = grown;
        }

        CURLcode code = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) code = Curl().easy_setopt(easy, option, value);
        };
        set(CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        set(CURLOPT_URL, request._url.c_str());
        set(CURLOPT_HTTPGET, 1L);
        // Only web protocols: a URL from a server or a save file must not be
        // able to read local files or reach other services through redirects.
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, hop by hop, so that each one can be
        // checked (FollowRedirect).
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_TIMEOUT, static_cast<long>(request._timeoutSeconds));
        // Refuses an announced length at once; OnBody enforces the cap on
        // what actually arrives, compressed or chunked answers included.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request._maxBodyBytes));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ACCEPT_ENCODING, "");
        // libcurl copies the string. Without an identity no user agent is sent.
        if (!AppInfo::productName().empty())
            set(CURLOPT_USERAGENT, (AppInfo::productName() + "/" + AppInfo::version()).c_str());
        set(CURLOPT_WRITEFUNCTION, &WebRequestAccess::Transport::OnBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&request));
        set(CURLOPT_XFERINFOFUNCTION, &WebRequestAccess::Transport::OnProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&request));
        set(CURLOPT_NOPROGRESS, 0L);
        if (transfer->headers != nullptr) set(CURLOPT_HTTPHEADER, transfer->headers);
        if (code != CURLE_OK) return Curl().easy_strerror(code);

        auto& state = State();
        const CURLMcode added = Curl().multi_add_handle(state.multi, easy);
        if (added != CURLM_OK) return Curl().multi_strerror(added);
        transfer->currentUrl = request._url;
        transfer->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request._timeoutSeconds);
        request._transfer = std::move(transfer);
        state.active.emplace(easy, request.shared_from_this());
        return {};
    }

    static void AbortAll(PumpState& state) {
        while (!state.active.empty()) {
            std::shared_ptr<WebRequest> request = state.active.begin()->second;
            DetachFrom(state, *request);
            request->_result = WebResult::ConnectionError;
            request->_error = WEB_REQUEST_ABORTED;
            request->_callbacks.clear();
        }
    }

    // Takes the state explicitly: it also runs from the state's own destructor.
    static void Shutdown(PumpState& state) {
        AbortAll(state);
        if (state.multi != nullptr) {
            Curl().multi_cleanup(state.multi);
            state.multi = nullptr;
        }
        if (state.curlReady) {
            Curl().global_cleanup();
            state.curlReady = false;
        }
    }

    static void PumpAll() {
        auto& state = State();
        if (state.multi != nullptr && !state.active.empty()) {
            int running = 0;
            const CURLMcode performed = Curl().multi_perform(state.multi, &running);
            if (performed != CURLM_OK) {
                // The pool itself is broken; nothing in it can finish.
                while (!state.active.empty()) {
                    std::shared_ptr<WebRequest> request = state.active.begin()->second;
                    DetachFrom(state, *request);
                    Fail(*request, Curl().multi_strerror(performed));
                }
            }
            int left = 0;
            while (CURLMsg* message = Curl().multi_info_read(state.multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                // The message dies with its handle, so copy it before finishing.
                CURL* easy = message->easy_handle;
                const CURLcode code = message->data.result;
                Finish(easy, code);
            }
        }
    }
};

WebRequest::Transfer::~Transfer() {
    // Callers detach the handle from the multi first; cleanup would do it
    // anyway, but relying on that hides ordering bugs.
    if (easy != nullptr) Curl().easy_cleanup(easy);
    if (headers != nullptr) Curl().slist_free_all(headers);
}

namespace {

PumpState::~PumpState() {
    // Static teardown at exit: leave curl tidy even if the app never called
    // WebRequests::Shutdown().
    if (multi != nullptr || curlReady || !active.empty()) WebRequestAccess::Transport::Shutdown(*this);
}

}  // namespace


WebRequest::WebRequest(PrivateTag, std::string url) : _url(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::string WebRequestAccess::Start(WebRequest& request) { return WebRequestAccess::Transport::StartTransfer(request); }

std::shared_ptr<WebRequest> WebRequestAccess::Detach(WebRequest& request) {
    return WebRequestAccess::Transport::DetachFrom(State(), request);
}

void WebRequestAccess::PumpTransfers() { WebRequestAccess::Transport::PumpAll(); }

size_t WebRequestAccess::ActiveTransfers() { return State().active.size(); }

void WebRequestAccess::ShutdownTransfers() { WebRequestAccess::Transport::Shutdown(State()); }

void WebRequests::UseNetworkLibraryForTests(std::vector<std::string> fileNames) {
    WebRequests::Shutdown();
    s_curl = nullptr;
    CurlLibrary::UseFileNames(std::move(fileNames));
}

}  // namespace Engine
