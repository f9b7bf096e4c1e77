/*
 * Draws the picture assets under an output folder, then writes a JSON manifest describing them.
 * The manifest takes its modes, kinds and icon paths from the same calls that drive the icon loop,
 * so names and files stay in step. It is written last, so an exception from a picture writer
 * leaves no new manifest behind.
 */
#include "Looks.h"

#include <nlohmann/json.hpp>

#include "AtomicWrite.h"

namespace ContentGen {

namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps keys in the order they are assigned here, so moving a line changes
// the bytes of the file.
std::string LooksManifestJson() {
    Json root;
    root["format"] = 1;
    Json performer;
    performer["skeleton"] = PERFORMER_SKELETON;
    performer["atlas"] = PERFORMER_ATLAS;
    // The JSON library reads a braced list of pairs that each start with a string as an object,
    // not as an array of arrays.
    performer["defaultSkins"] = {{"Normal", DEFAULT_SKIN_NORMAL}, {"Horror", DEFAULT_SKIN_HORROR},
                                 {"Vesko", DEFAULT_SKIN_NORMAL}};
    performer["idle"] = "idle";
    Json dances = Json::object();
    for (Family f : {Family::Beat, Family::Melody, Family::Chord, Family::Voice, Family::Effect})
        for (const ModeInfo& m : Modes()) dances[FamilyName(f)][m.name] = DanceName(f, m.mode);
    performer["dances"] = dances;
    root["performer"] = performer;
    root["speaker"] = {{"skeleton", SPEAKER_SKELETON},
                       {"atlas", SPEAKER_ATLAS},
                       {"idle", SPEAKER_IDLE},
                       {"action", SPEAKER_ACTION}};
    Json kinds = Json::array();
    for (const KindInfo& k : TrayOrder()) {
        Json j;
        j["kind"] = k.name;
        j["family"] = FamilyName(k.family);
        j["colorNormal"] = HexString(KindColor(k.kind));
        j["colorDark"] = HexString(KindDarkColor(k.kind));
        for (const ModeInfo& m : Modes()) {
            j["icons"][m.name] = IconPath(m.mode, k.kind);
            j["skins"][m.name] = SkinName(m.mode, k.kind);
        }
        kinds.push_back(j);
    }
    root["kinds"] = kinds;
    Json backgrounds = Json::object();
    // The layer list ends with a null pointer. The first push_back turns each set's null value
    // into an array.
    for (const char* set : {"normal", "horror"})
        for (const char* const* layer = BackgroundLayers(); *layer; ++layer)
            backgrounds[set].push_back(std::string("sprites/backgrounds/") + set + "/" + *layer);
    root["backgrounds"] = backgrounds;
    Json props = Json::object();
    for (const auto& [role, path] : PropPaths()) props[role] = path;
    root["props"] = props;
    return root.dump(2) + "\n";
}

}  // namespace

// The seed reaches only the backgrounds; the other writers take no random input from here.
void WriteLooks(const std::filesystem::path& out, uint64_t seed) {
    for (const ModeInfo& m : Modes())
        for (const KindInfo& k : TrayOrder()) DrawIcon(m.mode, k.kind).WritePng(out / (IconPath(m.mode, k.kind) + ".png"));
    WritePerformer(out);
    WriteSpeaker(out);
    WriteBackgrounds(out, seed);
    WriteProps(out);
    WriteFileAtomically(out / "sprites" / "manifest.json", LooksManifestJson());
}

}  // namespace ContentGen
