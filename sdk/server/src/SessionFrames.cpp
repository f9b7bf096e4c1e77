/*
 * Maps one decoded frame to a change of session state, at most one event for the main thread, and
 * the step the caller takes next. State changes come before the push, so an event carries the
 * current generation.
 */
#include "SessionFrames.h"

namespace Korvel::SocketIo {

FrameStep ApplySessionFrame(const Frame& frame, SessionState& session,
                            const std::function<void(TransportEvent)>& push) {
    switch (frame.kind) {
        case Frame::Kind::Invalid:
            push({TransportEvent::Kind::Warning, "socket: dropped a malformed frame (" + frame.error + ")"});
            return FrameStep::Continue;
        case Frame::Kind::Open:
            return FrameStep::Open;
        case Frame::Kind::Ping:
            return FrameStep::Ping;
        // Ends the session without setting noReconnect, unlike a refusal or a disconnect.
        case Frame::Kind::Close:
            return FrameStep::End;
        case Frame::Kind::Connect:
            // Only the root namespace counts; a connect for "/chat" changes nothing.
            if (frame.nsp != "/") return FrameStep::Continue;
            session.namespaceConnected = true;
            // Raised before the push: the first connection is 1, and its events carry 1 until the
            // next connect.
            ++session.generation;
            push({TransportEvent::Kind::Connected, frame.nsp, session.generation});
            return FrameStep::Continue;
        case Frame::Kind::ConnectError:
            session.noReconnect = true;
            push({TransportEvent::Kind::Error, "the service refused the connection: " + frame.payload});
            return FrameStep::End;
        case Frame::Kind::Disconnect:
            // The service ended the session on purpose; coming back would be refused again.
            session.noReconnect = true;
            return FrameStep::End;
        case Frame::Kind::Event:
            if (frame.nsp != "/") return FrameStep::Continue;
            push({TransportEvent::Kind::Frame, frame.eventName, session.generation, {frame.arguments}});
            return FrameStep::Continue;
        default:
            return FrameStep::Continue;
    }
}

}  // namespace Korvel::SocketIo
