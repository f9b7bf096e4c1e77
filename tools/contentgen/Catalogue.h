#pragma once

#include <array>
#include <string>

// The game's vocabulary as the generator uses it: modes, the twenty sound
// kinds, the families a player tells them apart by, and the beat lengths.
namespace ContentGen {

enum class Mode { Normal = 1, Horror = 2, Vesko = 3 };

// Values as the game numbers them.
enum class Kind {
    Black = 1, Blue, Brown, Computer, Tikko, Gold, Gray, Green, Lime, Orange,
    Pink, Purple, Red, Silver, Skyblue, Sun, Tan, Tree, White, Yellow,
};

enum class Family { Beat, Melody, Chord, Voice, Effect };

struct KindInfo {
    Kind kind;
    const char* name;  // as the game spells the kind: "Black"
    Family family;
};

// Every kind once, in tray order: families in the order above, four each.
// The same in every mode, so a kind always belongs to the same family.
const std::array<KindInfo, 20>& TrayOrder();
const KindInfo& Info(Kind kind);

// "beat", "melody", "chord", "voice", "effect".
const char* FamilyName(Family family);

struct ModeInfo {
    Mode mode;
    const char* name;    // "Normal"
    const char* folder;  // "normal"
    double bpm;
    double timeBeat;     // seconds; one beat of the game is one bar of 4/4
    int beatFrames;      // timeBeat at 48 kHz, a whole number by choice of tempo
    const char* key;
};

const std::array<ModeInfo, 3>& Modes();
const ModeInfo& Info(Mode mode);

// Normal and Vesko share one beat length, Horror has its own.
constexpr double TIME_BEAT_NORMAL = 2.0;  // 120 BPM
constexpr double TIME_BEAT_HORROR = 3.0;  // 80 BPM

std::string Lowercase(const char* s);

}  // namespace ContentGen
