/*
 * Tests the hub that passes one log call to several loggers, and two loggers that turn such a call
 * into the form their client takes. The hub works with the logger components on its own scene
 * object, while the other two are created alone and called directly. What they send is read back
 * from the fake analytics and attribution clients that the fixture holds.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "engine/SceneObject.h"
#include "sdk/AdjustLogger.h"
#include "sdk/FirebaseLogger.h"
#include "sdk/KorvelLogger.h"

using namespace SdkTest;

namespace {

// Records each call as text in a list shared between instances, so one vector shows the order
// across loggers. The list is not owned: it has to outlive the component's last call, and each log
// method writes through the pointer, so the null default is only usable while nothing is logged.
class RecordingLogger : public Engine::Component, public Korvel::ILogger {
public:
    explicit RecordingLogger(std::vector<std::string>* out = nullptr, std::string tag = "") : _out(out), _tag(tag) {}
    void Log(const std::string& eventName, const Korvel::KeyValues&) override { _out->push_back(_tag + eventName); }
    void LogAdRevenue(const std::string& source, double, const std::string&, const Korvel::KeyValues&) override {
        _out->push_back(_tag + "revenue " + source);
    }
    void LogIAP(const std::string& productId, double, const std::string&, const std::string&,
                const Korvel::KeyValues&) override {
        _out->push_back(_tag + "iap " + productId);
    }

private:
    std::vector<std::string>* _out;
    std::string _tag;
};

}  // namespace

class LoggersTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        Engine::Scenes::CreateEmpty("Game");
    }
};

TEST_F(LoggersTest, HubFansOutToItsObjectsLoggersInComponentOrder) {
    std::vector<std::string> calls;
    Engine::SceneObject* object = Engine::SceneObject::Create("Loggers");
    object->AddComponent<RecordingLogger>(&calls, "first:");
    auto* second = object->AddComponent<RecordingLogger>(&calls, "second:");
    // The hub goes on last, when both loggers are already attached, so they are counted without a
    // frame being stepped.
    auto* hub = object->AddComponent<Korvel::KorvelLogger>();
    ASSERT_EQ(Korvel::KorvelLogger::Instance.get(), hub);
    EXPECT_EQ(hub->loggerCount(), 2u);

    hub->Log("play", {"level", 3});
    hub->LogAdRevenue("net", 0.1, "USD", {});
    hub->LogIAP("gold", 0.99, "USD", "", {});
    EXPECT_EQ(calls, (std::vector<std::string>{"first:play", "second:play", "first:revenue net", "second:revenue net",
                                               "first:iap gold", "second:iap gold"}));
    EXPECT_TRUE(Logged(Engine::LogLevel::Debug, R"(KorvelLogger: eventName=play, params=["level",3])"));

    // A logger the engine destroyed is skipped.
    calls.clear();
    Engine::DestroyImmediate(second);
    hub->Log("play", {});
    EXPECT_EQ(calls, (std::vector<std::string>{"first:play"}));
}

TEST_F(LoggersTest, AnalyticsLoggerTypesEachPairAndDropsOddArrays) {
    auto* logger = Engine::SceneObject::Create("A")->AddComponent<Korvel::FirebaseLogger>();
    // Integers of both widths become int64, the float becomes a double and the bool becomes the
    // text "True". The value 1 << 40 does not fit in 32 bits, so any narrowing on the way would
    // show.
    logger->Log("level_up", {"level", 3, "mode", "normal", "ratio", 0.5f, "big", int64_t{1} << 40, "on", true});
    // Three entries cannot form pairs. The event is still sent, but the complete level pair is
    // left out as well.
    logger->Log("odd", {"level", 3, "mode"});

    auto events = analytics->events();
    ASSERT_EQ(events.size(), 2u);
    const auto& p = events[0].parameters;
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].name, "level");
    EXPECT_EQ(std::get<int64_t>(p[0].value), 3);
    EXPECT_EQ(std::get<std::string>(p[1].value), "normal");
    EXPECT_DOUBLE_EQ(std::get<double>(p[2].value), 0.5);
    EXPECT_EQ(std::get<int64_t>(p[3].value), int64_t{1} << 40);
    EXPECT_EQ(std::get<std::string>(p[4].value), "True");
    EXPECT_EQ(events[1].name, "odd");
    EXPECT_TRUE(events[1].parameters.empty());
}

TEST_F(LoggersTest, AttributionLoggerSendsOnlyMappedEvents) {
    auto* logger = Engine::SceneObject::Create("A")->AddComponent<Korvel::AdjustLogger>();
    // Log looks up its event name here, while LogIAP uses the in_app_purchase entry. Ad revenue
    // needs no entry and goes to a separate list.
    logger->eventToTokens = {{"play", "tok-play"}, {"in_app_purchase", "tok-iap"}};

    logger->Log("unmapped", {"a", 1});
    EXPECT_TRUE(attribution->events.empty());

    logger->Log("play", {"mode", "Horror", "level", 3});
    logger->Log("play", {"odd"});
    logger->LogIAP("gold", 0.99, "USD", "receipt", {"store", "test"});
    logger->LogAdRevenue("mediation", 0.02, "USD", {"unit", "u1"});

    ASSERT_EQ(attribution->events.size(), 3u);
    EXPECT_EQ(attribution->events[0].eventToken(), "tok-play");
    EXPECT_EQ(attribution->events[0].callbackParameters(),
              (Platform::CallbackParameters{{"mode", "Horror"}, {"level", "3"}}));
    EXPECT_TRUE(attribution->events[1].callbackParameters().empty());
    EXPECT_EQ(attribution->events[2].eventToken(), "tok-iap");
    // The receipt text passed to LogIAP is not among the callback parameters; only the product id
    // and the caller's pairs are.
    EXPECT_EQ(attribution->events[2].callbackParameters(),
              (Platform::CallbackParameters{{"product_id", "gold"}, {"store", "test"}}));
    EXPECT_TRUE(attribution->events[2].hasRevenue());
    EXPECT_DOUBLE_EQ(attribution->events[2].revenue(), 0.99);
    ASSERT_EQ(attribution->adRevenues.size(), 1u);
    EXPECT_EQ(attribution->adRevenues[0].source(), "mediation");
    EXPECT_EQ(attribution->adRevenues[0].currency(), "USD");

    // No purchase token: purchases are not sent.
    logger->eventToTokens = {{"play", "tok-play"}};
    logger->LogIAP("gold", 0.99, "USD", "", {});
    EXPECT_EQ(attribution->events.size(), 3u);
}
