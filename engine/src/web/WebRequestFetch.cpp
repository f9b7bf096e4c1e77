// The browser's transport of WebRequest: emscripten's fetch, which runs the
// request on the browser's own network stack and calls back on the main
// thread between frames.
//
// The browser follows redirects itself and never lets a page's request go
// from https down to http (mixed content), so hops are not checked one by
// one here; cross-origin answers need the server's CORS consent.

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "../WebRequestAccess.h"
#include "engine/DataFolder.h"

namespace Engine {

struct WebRequest::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    // The header list the browser reads: name, value, ..., nullptr; the
    // strings live in `headerText`.
    std::vector<std::string> headerText;
    std::vector<const char*> headers;
};

namespace {

struct FetchState {
    std::unordered_map<emscripten_fetch_t*, std::shared_ptr<WebRequest>> active;
};

FetchState& State() {
    static FetchState state;
    return state;
}

}  // namespace

struct WebRequestAccess::Transport {
    static WebRequest* Owner(emscripten_fetch_t* fetch) {
        auto found = State().active.find(fetch);
        return found == State().active.end() ? nullptr : found->second.get();
    }

    static void Finish(emscripten_fetch_t* fetch, bool succeeded) {
        auto& state = State();
        auto found = state.active.find(fetch);
        if (found == state.active.end()) {
            emscripten_fetch_close(fetch);
            return;
        }
        std::shared_ptr<WebRequest> request = std::move(found->second);
        state.active.erase(found);
        request->_responseCode = fetch->status;
        const size_t bytes = static_cast<size_t>(fetch->numBytes);
        if (bytes > request->_maxBodyBytes) {
            request->_result = WebResult::ConnectionError;
            request->_error = BodyTooLargeMessage(request->_maxBodyBytes);
        } else {
            if (fetch->data != nullptr && bytes > 0) request->_text.assign(fetch->data, bytes);
            if (fetch->status == 0) {
                // No answer at all: refused, unreachable, timed out or blocked by CORS.
                request->_result = WebResult::ConnectionError;
                request->_error = std::string("no answer from ") + request->_url +
                                  (fetch->statusText[0] != '\0' ? std::string(": ") + fetch->statusText : "");
            } else if (fetch->status >= 400) {
                request->_result = WebResult::ProtocolError;
                request->_error = "HTTP " + std::to_string(fetch->status);
            } else if (!succeeded) {
                request->_result = WebResult::ConnectionError;
                request->_error = "the transfer failed (HTTP " + std::to_string(fetch->status) + ")";
            } else {
                request->_result = WebResult::Success;
            }
        }
        request->_bytesReceived = static_cast<double>(bytes);
        request->_transfer.reset();
        emscripten_fetch_close(fetch);
        QueueCompletion(*request);
    }

    static void OnSuccess(emscripten_fetch_t* fetch) { Finish(fetch, true); }
    static void OnError(emscripten_fetch_t* fetch) { Finish(fetch, false); }

    static void OnProgress(emscripten_fetch_t* fetch) {
        WebRequest* request = Owner(fetch);
        if (request == nullptr) return;
        request->_bytesExpected = static_cast<double>(fetch->totalBytes);
        request->_bytesReceived = static_cast<double>(fetch->dataOffset + fetch->numBytes);
        if (static_cast<size_t>(fetch->totalBytes) <= request->_maxBodyBytes &&
            request->_bytesReceived <= static_cast<double>(request->_maxBodyBytes))
            return;
        // Stopped at once, so an endless answer cannot fill the page's memory.
        std::shared_ptr<WebRequest> holder = Detach(*request);
        Fail(*request, BodyTooLargeMessage(request->_maxBodyBytes));
    }

    static std::string StartFetch(WebRequest& request) {
        auto transfer = std::make_unique<WebRequest::Transfer>();
        for (const auto& [name, value] : request._headers) {
            transfer->headerText.push_back(name);
            transfer->headerText.push_back(value);
        }
        for (const std::string& text : transfer->headerText) transfer->headers.push_back(text.c_str());
        transfer->headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = &Transport::OnSuccess;
        attr.onerror = &Transport::OnError;
        attr.onprogress = &Transport::OnProgress;
        attr.timeoutMSecs = static_cast<unsigned long>(request._timeoutSeconds) * 1000u;
        attr.requestHeaders = transfer->headers.size() > 1 ? transfer->headers.data() : nullptr;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, request._url.c_str());
        if (fetch == nullptr) return "the browser refused the request";
        request._transfer = std::move(transfer);
        request._transfer->fetch = fetch;
        State().active.emplace(fetch, request.shared_from_this());
        return {};
    }
};

WebRequest::WebRequest(PrivateTag, std::string url) : _url(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::string WebRequestAccess::Start(WebRequest& request) { return Transport::StartFetch(request); }

std::shared_ptr<WebRequest> WebRequestAccess::Detach(WebRequest& request) {
    std::shared_ptr<WebRequest> holder;
    if (request._transfer == nullptr) return holder;
    emscripten_fetch_t* fetch = request._transfer->fetch;
    if (auto found = State().active.find(fetch); found != State().active.end()) {
        holder = std::move(found->second);
        State().active.erase(found);
    }
    // Closing an unfinished fetch aborts it; its callbacks no longer come.
    if (fetch != nullptr) emscripten_fetch_close(fetch);
    request._transfer.reset();
    return holder;
}

// The browser calls back between frames by itself; nothing to drive.
void WebRequestAccess::PumpTransfers() {}

size_t WebRequestAccess::ActiveTransfers() { return State().active.size(); }

void WebRequestAccess::ShutdownTransfers() {
    while (!State().active.empty()) {
        std::shared_ptr<WebRequest> request = State().active.begin()->second;
        Detach(*request);
        SetResult(*request, WebResult::ConnectionError, WEB_REQUEST_ABORTED);
        ClearCallbacks(*request);
    }
}

}  // namespace Engine
