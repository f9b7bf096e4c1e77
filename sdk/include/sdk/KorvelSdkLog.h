#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"

namespace Korvel {

// A host object a scene can carry; it survives scene changes.
class KorvelSdkLog : public Engine::Component {
    ENGINE_COMPONENT(Korvel.KorvelSdkLog)

public:
    static inline Engine::Handle<KorvelSdkLog> INSTANCE;
    KorvelSdkLog() : Component(false) {}

protected:
    void OnCreated() override;
};

}  // namespace Korvel
