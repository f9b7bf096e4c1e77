#pragma once

#include <memory>

#include "framework/core/KDataBlock.h"
#include "framework/core/KValue.h"
#include "framework/core/ObjectGraph.h"

namespace Game {

// The player's sound, music and vibration switches. The volumes are switches:
// the game writes 1 or 0 and reads anything above 0 as on.
class DataSettings : public Korvel::Framework::KDataBlock<DataSettings> {
public:
    static constexpr const char* TYPE_NAME = "Game.DataSettings";

    static Korvel::Framework::KValue<float>& soundVolume() { return *instance()._soundVolume; }
    static Korvel::Framework::KValue<float>& musicVolume() { return *instance()._musicVolume; }
    static Korvel::Framework::KValue<bool>& vibration() { return *instance()._vibration; }

    void BindFields(Korvel::Framework::ObjectGraphVisitor& v);

protected:
    void OnInit() override;

private:
    // Empty until Init when absent from the file.
    std::unique_ptr<Korvel::Framework::KValue<float>> _soundVolume;
    std::unique_ptr<Korvel::Framework::KValue<float>> _musicVolume;
    std::unique_ptr<Korvel::Framework::KValue<bool>> _vibration;
};

}  // namespace Game
