// The session service's answers (the JSON argument of a socket event), read
// as each record the client receives. A bad answer is std::invalid_argument;
// one that reads must write back to JSON that reads and writes the same.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "sdk/server/message/Messages.h"

namespace {

template <class Record>
void ReadAndRewrite(const std::string& text, const char* what) {
    namespace message = com::korvel::sdk::message;
    Record record;
    try {
        record = message::FromJson<Record>(text);
    } catch (const std::invalid_argument&) {
        return;
    }
    const std::string written = message::ToJson(record);
    try {
        if (message::ToJson(message::FromJson<Record>(written)) != written)
            Fuzz::Fail(std::string(what) + ": a written answer reads otherwise");
    } catch (const std::invalid_argument& e) {
        Fuzz::Fail(std::string(what) + ": a written answer does not read: " + e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace com::korvel::sdk::message;
    const std::string text(Fuzz::AsText(data, size));
    ReadAndRewrite<SCInitSession>(text, "SCInitSession");
    ReadAndRewrite<SCGameSession>(text, "SCGameSession");
    ReadAndRewrite<SCLeaderBoard>(text, "SCLeaderBoard");
    ReadAndRewrite<SCMyRank>(text, "SCMyRank");
    ReadAndRewrite<SCRangeBoard>(text, "SCRangeBoard");
    ReadAndRewrite<SCRankNotify>(text, "SCRankNotify");
    ReadAndRewrite<SCUpdateRank>(text, "SCUpdateRank");
    ReadAndRewrite<SCUserInfo>(text, "SCUserInfo");
    return 0;
}
