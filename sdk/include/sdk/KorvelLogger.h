#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "sdk/ILogger.h"

namespace Korvel {

// Fans a log call out to every ILogger component on its own scene object
// (collected once, when created, in component order) and to those added later.
class KorvelLogger : public Engine::Component {
    ENGINE_COMPONENT(Korvel.KorvelLogger)

public:
    static inline Engine::Handle<KorvelLogger> Instance;

    void AddLogger(ILogger* logger);
    size_t loggerCount() const { return _loggers.size(); }

    void Log(const std::string& eventName, const KeyValues& parameters);
    void LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                      const KeyValues& otherParameters);
    void LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                const std::string& receipt, const KeyValues& otherParameters);

protected:
    void OnCreated() override;

private:
    // A logger that is a component is held by handle too, so one the engine
    // destroyed is skipped instead of called.
    struct Entry {
        ILogger* logger = nullptr;
        Engine::Handle<Engine::Component> host;
        bool isComponent = false;
    };
    template <class F>
    void ForEach(F&& call);

    std::vector<Entry> _loggers;
};

}  // namespace Korvel
