// The frame codec on its own: what each server frame means, and what the
// client writes.

#include <gtest/gtest.h>

#include "sdk/server/socket/SocketIoCodec.h"

namespace {

using namespace Korvel::SocketIo;
using Kind = Frame::Kind;

// The first digit is the transport packet type and, after a 4, the second is the Socket.IO type,
// so "42" is a message holding an event. Digits after that are an acknowledgement id: "4213[...]"
// is an event with id 13, and the id stays out of name and arguments. An id too large for an
// integer makes the frame Invalid, as does a binary event such as "451-".
TEST(SocketIoCodecTest, DecodesTheServersFrames) {
    struct Case {
        const char* text;
        Kind kind;
        const char* name;
        const char* arguments;
    } cases[] = {
        {R"(2)", Kind::Ping, "", ""},
        {R"(40{"sid":"abc"})", Kind::Connect, "", ""},
        {R"(42["user_info",{"userId":"u1"}])", Kind::Event, "user_info", R"([{"userId":"u1"}])"},
        {R"(42["game_session"])", Kind::Event, "game_session", "[]"},
        {R"(4213["x",1,2])", Kind::Event, "x", "[1,2]"},
        {R"(44{"message":"no"})", Kind::ConnectError, "", ""},
        {R"(41)", Kind::Disconnect, "", ""},
        {R"(1)", Kind::Close, "", ""},
        {R"(6)", Kind::Noop, "", ""},
        // Damage of every kind is Invalid, never a throw.
        {"", Kind::Invalid, "", ""},
        {"9", Kind::Invalid, "", ""},
        {"42", Kind::Invalid, "", ""},
        {"42[", Kind::Invalid, "", ""},
        {"42[1,2]", Kind::Invalid, "", ""},
        {"42{\"a\":1}", Kind::Invalid, "", ""},
        {"40[]", Kind::Invalid, "", ""},
        {"451-[\"bin\",{}]", Kind::Invalid, "", ""},
        {"4", Kind::Invalid, "", ""},
        {"0not json", Kind::Invalid, "", ""},
        {"0{}", Kind::Invalid, "", ""},
        {"43[]", Kind::Invalid, "", ""},
        {"4299999999999999999[\"x\"]", Kind::Invalid, "", ""},
    };
    for (const auto& c : cases) {
        const Frame frame = DecodeFrame(c.text);
        EXPECT_EQ(frame.kind, c.kind) << c.text;
        // The name is checked for every kind, so frames that are not events, damaged ones
        // included, must leave it empty.
        EXPECT_EQ(frame.eventName, c.name) << c.text;
        if (c.kind == Kind::Event) {
            EXPECT_EQ(frame.arguments, c.arguments) << c.text;
        }
        // An Invalid frame must also say what was wrong with it.
        if (c.kind == Kind::Invalid) {
            EXPECT_FALSE(frame.error.empty()) << c.text;
        }
    }
}

TEST(SocketIoCodecTest, ReadsTheHandshakeAndNamespaces) {
    const Frame open = DecodeFrame(
        R"(0{"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    ASSERT_EQ(open.kind, Kind::Open);
    EXPECT_EQ(open.open.sid, "s1");
    EXPECT_EQ(open.open.pingIntervalMs, 300);
    EXPECT_EQ(open.open.pingTimeoutMs, 200);
    EXPECT_EQ(open.open.maxPayload, 1000);

    // A namespace stands between the type digits and the payload, ended by a comma; without one
    // the frame belongs to "/".
    const Frame other = DecodeFrame(R"(42/admin,["x",1])");
    ASSERT_EQ(other.kind, Kind::Event);
    EXPECT_EQ(other.nsp, "/admin");
    EXPECT_EQ(DecodeFrame(R"(42["x"])").nsp, "/");
}

TEST(SocketIoCodecTest, EncodesWhatTheClientSends) {
    EXPECT_EQ(EncodePong(), "3");
    EXPECT_EQ(EncodeConnect(), "40");
    EXPECT_EQ(EncodeDisconnect(), "41");
    EXPECT_EQ(EncodeEvent("log", R"({"a":"1"})"), R"(42["log",{"a":"1"}])");
    // The event name is written as a JSON string, so a quote inside it has to be escaped.
    EXPECT_EQ(EncodeEvent("quo\"te", "1"), R"(42["quo\"te",1])");
    // Round trip: the single argument comes back wrapped in a list, because decoding strips only
    // the name from the array.
    const Frame back = DecodeFrame(EncodeEvent("my_rank", R"({"leaderBoardId":1})"));
    EXPECT_EQ(back.eventName, "my_rank");
    EXPECT_EQ(back.arguments, R"([{"leaderBoardId":1}])");
}

}  // namespace
