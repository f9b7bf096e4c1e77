// Text frames from the socket service. Decoding never throws: anything that
// is not a well-formed packet comes back as an invalid frame with a reason.

#include <cstdint>

#include "FuzzSupport.h"
#include "sdk/server/socket/SocketIoCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Korvel::SocketIo::Frame frame = Korvel::SocketIo::DecodeFrame(Fuzz::AsText(data, size));
    if (frame.kind == Korvel::SocketIo::Frame::Kind::Invalid && frame.error.empty())
        Fuzz::Fail("an invalid frame without a reason");
    return 0;
}
