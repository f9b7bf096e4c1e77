#pragma once

#include <cstdint>
#include <functional>

#include "SocketTransport.h"
#include "sdk/server/socket/SocketIoCodec.h"

namespace Korvel::SocketIo {

// What a session knows that does not depend on the transport carrying it.
struct SessionState {
    bool namespaceConnected = false;
    bool noReconnect = false;  // the service refused or ended the session on purpose
    uint64_t generation = 0;   // numbers each namespace connection
};

enum class FrameStep {
    Continue,
    Open,  // the handshake: the transport arms its idle timer and sends the namespace connect
    Ping,  // the transport answers with a pong
    End,   // the session is over
};

// Applies a frame from the service to the session, raising what the main
// thread must hear; the two steps that touch the wire are left to the caller.
FrameStep ApplySessionFrame(const Frame& frame, SessionState& session,
                            const std::function<void(TransportEvent)>& push);

}  // namespace Korvel::SocketIo
