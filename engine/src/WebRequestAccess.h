#pragma once

// What a request's transport (libcurl on the desktop, the browser's fetch in
// the WebAssembly build) and the transport-independent part of WebRequest
// share. Each transport defines WebRequest::Transfer and the transport half
// of WebRequestAccess in a file of its own; CMake picks one.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/WebRequest.h"

namespace Engine {

inline constexpr const char* WEB_REQUEST_ABORTED = "aborted";

struct WebRequestAccess {
    // Transport: an empty string once the transfer is on the network, or why not.
    static std::string Start(WebRequest& request);
    // Transport: takes the request off the network (if it is on it) and
    // returns the transport's reference to it, so the caller can finish it.
    static std::shared_ptr<WebRequest> Detach(WebRequest& request);
    // Transport: advances the transfers; finished ones are queued for completion.
    static void PumpTransfers();
    static size_t ActiveTransfers();
    // Transport: aborts every transfer without callbacks and releases the
    // network library.
    static void ShutdownTransfers();

    // Shared: the request is done; its callbacks run from the next pump.
    static void QueueCompletion(WebRequest& request);
    static void Fail(WebRequest& request, std::string message);
    static void DeliverCompletions();
    static void DropCompletions();

    // The transport's own helpers, defined beside it.
    struct Transport;

    static void SetResult(WebRequest& request, WebResult result, std::string error) {
        request._result = result;
        request._error = std::move(error);
    }
    static void ClearCallbacks(WebRequest& request) { request._callbacks.clear(); }
};

// The message of a request whose answer passed its body limit.
std::string BodyTooLargeMessage(size_t limit);

}  // namespace Engine
