// Answers of the log service, read as each kind of answer the client expects:
// a plain answer, a session start and a properties answer whose clientData is
// read into a record with every kind of field. A bad body reads as no answer
// (or a failed record read) and nothing may escape.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LogAnswers.h"
#include "engine/FieldVisitor.h"

namespace {

enum class Tier { Free, Paid };
constexpr Engine::EnumName<Tier> TIERS[] = {{"Free", Tier::Free}, {"Paid", Tier::Paid}};

struct Reward {
    std::string item;
    int amount = 0;
    void BindFields(Engine::FieldVisitor& v) {
        v.Field("item", item);
        v.Field("amount", amount);
    }
};

struct ClientRecord {
    bool enabled = false;
    int level = 0;
    float ratio = 0;
    double score = 0;
    std::string name;
    Engine::Vec2 at;
    Engine::Vec3 offset;
    Engine::Color tint;
    Tier tier = Tier::Free;
    std::vector<int> days;
    std::vector<bool> seen;
    Reward reward;
    std::vector<Reward> rewards;

    void BindFields(Engine::FieldVisitor& v) {
        v.Field("enabled", enabled);
        v.Field("level", level);
        v.Field("ratio", ratio);
        v.Field("score", score);
        v.Field("name", name);
        v.Field("at", at);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("tier", tier, TIERS);
        v.Field("days", days);
        v.Field("seen", seen);
        v.Field("reward", reward);
        v.Field("rewards", rewards);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(Fuzz::AsText(data, size));
    Korvel::Detail::ReadResponse(body);
    Korvel::Detail::ReadSessionStartResponse(body);
    Korvel::Detail::ReadPropertiesAnswer(body, [](const Korvel::Response&, const Korvel::ClientDataReader& reader) {
        ClientRecord record;
        reader.Read([&](Engine::FieldVisitor& v) { record.BindFields(v); });
    });
    return 0;
}
