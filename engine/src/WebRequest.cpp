/*
 * Holds the part of a web request that does not depend on the transport: its settings, its outcome
 * and the delivery of its callbacks. Send hands the request to the transport; once it finishes,
 * fails or is aborted it enters a shared queue, and Pump runs the callbacks from there, after
 * advancing the transfers. Callbacks therefore never run inside Send, Abort or OnCompleted.
 * Settings can change only before Send and before the request is done.
 */
#include "engine/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "WebRequestAccess.h"

namespace Engine {

namespace {

// Requests whose callbacks are still owed. Held here, which is what keeps
// them alive after their callers let go.
std::deque<std::shared_ptr<WebRequest>>& Completed() {
    static std::deque<std::shared_ptr<WebRequest>> completed;
    return completed;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The four-iterator form compares lengths too, so "Host" does not equal "Hostname".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsHeaderNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != ':';
}

// A line break would end the header early and let the rest of the value pass as another header.
bool IsHeaderValueChar(char c) { return c != '\r' && c != '\n' && c != '\0'; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string BodyTooLargeMessage(size_t limit) {
    return "answer larger than the limit of " + std::to_string(limit) + " bytes";
}

void WebRequestAccess::QueueCompletion(WebRequest& request) {
    // The flag keeps a request from standing in the queue twice, which would otherwise happen when
    // several callbacks are added after it is done.
    if (request._completionQueued) return;
    request._completionQueued = true;
    Completed().push_back(request.shared_from_this());
}

void WebRequestAccess::Fail(WebRequest& request, std::string message) {
    request._result = WebResult::ConnectionError;
    request._error = std::move(message);
    QueueCompletion(request);
}

void WebRequestAccess::DeliverCompletions() {
    auto& completed = Completed();
    // One at a time from the front: a callback may start requests, abort
    // others or even pump again, all of which touch this queue.
    while (!completed.empty()) {
        // This reference keeps the request alive through its callbacks, now that the queue lets go
        // of it.
        std::shared_ptr<WebRequest> request = std::move(completed.front());
        completed.pop_front();
        // Cleared before the callbacks run, so one that calls OnCompleted queues the request again
        // and this same loop delivers it.
        request->_completionQueued = false;
        // Moved out so each runs once, and so callbacks that capture the
        // request do not keep it alive forever.
        auto callbacks = std::move(request->_callbacks);
        request->_callbacks.clear();
        for (auto& callback : callbacks) callback(*request);
    }
}

void WebRequestAccess::DropCompletions() {
    for (auto& request : Completed()) {
        // A caller may still hold the request; with the flag left set, a later OnCompleted could
        // not queue it again.
        request->_completionQueued = false;
        request->_callbacks.clear();
    }
    Completed().clear();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // Shared ownership is required: QueueCompletion calls shared_from_this.
    return std::make_shared<WebRequest>(PrivateTag{}, std::move(url));
}

// The constructor and destructor live with the transport, which alone knows
// what a Transfer holds.

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // A request can be done without being sent, when Abort was called first.
    if (_sent || isDone()) throw std::logic_error("WebRequest: headers must be set before Send (" + _url + ")");
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsHeaderNameChar)) {
        throw std::invalid_argument("WebRequest: invalid header name \"" + name + "\"");
    }
    if (!std::all_of(value.begin(), value.end(), IsHeaderValueChar)) {
        throw std::invalid_argument("WebRequest: header \"" + name + "\" has a line break in its value");
    }
    // Setting "accept" after "Accept" keeps one entry, with the first spelling and the newer
    // value.
    for (auto& [existingName, existingValue] : _headers) {
        if (EqualsIgnoreCase(existingName, name)) {
            existingValue = std::move(value);
            return;
        }
    }
    _headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(int seconds) {
    if (_sent || isDone()) throw std::logic_error("WebRequest: timeout must be set before Send (" + _url + ")");
    if (seconds < 0) throw std::invalid_argument("WebRequest: timeout cannot be negative");
    _timeoutSeconds = seconds;
}

void WebRequest::SetMaxBodyBytes(size_t bytes) {
    if (_sent || isDone()) throw std::logic_error("WebRequest: body limit must be set before Send (" + _url + ")");
    if (bytes == 0) throw std::invalid_argument("WebRequest: body limit must be at least 1 byte");
    _maxBodyBytes = bytes;
}

WebRequest& WebRequest::Send() {
    if (_sent) throw std::logic_error("WebRequest: already sent (" + _url + ")");
    if (isDone()) throw std::logic_error("WebRequest: already finished (" + _url + ")");
    // Stays set even if the start fails, so a request gets one attempt. That failure is not thrown
    // but arrives as a ConnectionError through the callbacks.
    _sent = true;
    std::string failure = WebRequestAccess::Start(*this);
    if (!failure.empty()) WebRequestAccess::Fail(*this, std::move(failure));
    return *this;
}

void WebRequest::Abort() {
    // A finished request keeps its result, and its callbacks are not queued again.
    if (isDone()) return;
    // Hold on to ourselves: the pump's reference may be the last one.
    std::shared_ptr<WebRequest> holder = WebRequestAccess::Detach(*this);
    WebRequestAccess::Fail(*this, WEB_REQUEST_ABORTED);
}

bool WebRequest::isDone() const { return _result != WebResult::InProgress; }

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    // No known size means 0 until the request is done. With 250 of 1000 bytes received the result
    // is 0.25.
    if (_bytesExpected <= 0) return 0.0f;
    return static_cast<float>(std::min(_bytesReceived / _bytesExpected, 1.0));
}

void WebRequest::OnCompleted(std::function<void(WebRequest&)> callback) {
    if (!callback) return;
    _callbacks.push_back(std::move(callback));
    // Added after the end, the callback still waits for the next delivery.
    if (isDone()) WebRequestAccess::QueueCompletion(*this);
}

// Returns the reason for refusing a redirect, or an empty string to allow it. http to https
// passes, https to http does not, and the scheme's case does not matter.
std::string RedirectRefusal(std::string_view fromUrl, std::string_view toUrl) {
    const bool toHttps = StartsWithIgnoreCase(toUrl, "https://");
    if (!toHttps && !StartsWithIgnoreCase(toUrl, "http://")) return "only http and https addresses are followed";
    if (StartsWithIgnoreCase(fromUrl, "https://") && !toHttps) return "a redirect from https to http is refused";
    return {};
}

namespace WebRequests {

void Pump() {
    // Transfers go first, so a request that finishes here gets its callbacks in the same call.
    WebRequestAccess::PumpTransfers();
    WebRequestAccess::DeliverCompletions();
}

size_t activeCount() { return WebRequestAccess::ActiveTransfers(); }

void Shutdown() {
    WebRequestAccess::ShutdownTransfers();
    // Dropped last, so that requests which finished earlier but were not yet delivered lose their
    // callbacks too.
    WebRequestAccess::DropCompletions();
}

}  // namespace WebRequests

}  // namespace Engine
