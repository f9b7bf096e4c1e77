/*
 * Builds the manifest text in memory from the rendered modes, keeping modes and sounds in the
 * order they were given. Delays, skins and clip paths come from the render results, while names,
 * tempo and key are looked up through Info and FamilyName.
 */
#include "Manifest.h"

#include <nlohmann/json.hpp>

namespace ContentGen {

std::string ManifestJson(const std::vector<RenderedMode>& modes) {
    using Json = nlohmann::ordered_json;
    // An ordered_json keeps keys in the order they were added, so the assignments below also fix
    // the layout of the text.
    Json root;
    root["format"] = 1;
    root["sampleRate"] = SAMPLE_RATE;
    root["channels"] = 2;
    root["bitsPerSample"] = 16;
    root["timeBeatNormal"] = TIME_BEAT_NORMAL;
    root["timeBeatHorror"] = TIME_BEAT_HORROR;
    Json list = Json::array();
    for (const RenderedMode& m : modes) {
        const ModeInfo& info = Info(m.mode);
        Json mode;
        mode["mode"] = info.name;
        mode["timeBeat"] = m.timeBeat;
        mode["beatFrames"] = m.beatFrames;
        mode["bpm"] = info.bpm;
        mode["key"] = info.key;
        Json sounds = Json::array();
        for (const RenderedSound& s : m.sounds) {
            Json sound;
            sound["kind"] = Info(s.kind).name;
            sound["family"] = FamilyName(s.family);
            sound["name"] = s.name;
            sound["skin"] = s.skin;
            sound["timeDelay"] = s.timeDelay;
            sound["clips"] = s.clipPaths;
            sounds.push_back(std::move(sound));
        }
        mode["sounds"] = std::move(sounds);
        list.push_back(std::move(mode));
    }
    root["modes"] = std::move(list);
    return root.dump(2) + "\n";
}

}  // namespace ContentGen
