/*
 * Holds the fixed tables of sound kinds and modes and looks entries up in them. The two Info
 * overloads search the tables linearly and throw std::out_of_range when nothing matches. The
 * tables are static, so the references handed out stay valid until the program ends.
 */
#include "Catalogue.h"

#include <cctype>
#include <stdexcept>

#include "Signal.h"

namespace ContentGen {

const std::array<KindInfo, 20>& TrayOrder() {
    // Built on the first call, so code that runs during static initialisation can use it too. The
    // enum values follow another order, so a kind cannot serve as an index: Blue is 2 but stands
    // fifth here.
    static const std::array<KindInfo, 20> ORDER = {{
        {Kind::Black, "Black", Family::Beat},
        {Kind::Brown, "Brown", Family::Beat},
        {Kind::Gray, "Gray", Family::Beat},
        {Kind::Tan, "Tan", Family::Beat},
        {Kind::Blue, "Blue", Family::Melody},
        {Kind::Purple, "Purple", Family::Melody},
        {Kind::Skyblue, "Skyblue", Family::Melody},
        {Kind::Tree, "Tree", Family::Melody},
        {Kind::Green, "Green", Family::Chord},
        {Kind::Lime, "Lime", Family::Chord},
        {Kind::Gold, "Gold", Family::Chord},
        {Kind::Yellow, "Yellow", Family::Chord},
        {Kind::Pink, "Pink", Family::Voice},
        {Kind::Red, "Red", Family::Voice},
        {Kind::Orange, "Orange", Family::Voice},
        {Kind::Sun, "Sun", Family::Voice},
        {Kind::Computer, "Computer", Family::Effect},
        {Kind::Silver, "Silver", Family::Effect},
        {Kind::Tikko, "Tikko", Family::Effect},
        {Kind::White, "White", Family::Effect},
    }};
    return ORDER;
}

const KindInfo& Info(Kind kind) {
    for (const KindInfo& k : TrayOrder())
        if (k.kind == kind) return k;
    throw std::out_of_range("no such sound kind");
}

const char* FamilyName(Family family) {
    switch (family) {
        case Family::Beat: return "beat";
        case Family::Melody: return "melody";
        case Family::Chord: return "chord";
        case Family::Voice: return "voice";
        case Family::Effect: return "effect";
    }
    // Reached only with a value that is none of the enumerators, such as one made by a cast.
    return "";
}

const std::array<ModeInfo, 3>& Modes() {
    // The frame counts are derived from the beat lengths, so the two cannot drift apart: at 48
    // kHz, 2 s is 96000 frames and 3 s is 144000.
    static const std::array<ModeInfo, 3> MODES = {{
        {Mode::Normal, "Normal", "normal", 120.0, TIME_BEAT_NORMAL, Frames(TIME_BEAT_NORMAL),
         "C major pentatonic"},
        {Mode::Horror, "Horror", "horror", 80.0, TIME_BEAT_HORROR, Frames(TIME_BEAT_HORROR), "D minor"},
        {Mode::Vesko, "Vesko", "vesko", 120.0, TIME_BEAT_NORMAL, Frames(TIME_BEAT_NORMAL),
         "E minor pentatonic"},
    }};
    return MODES;
}

const ModeInfo& Info(Mode mode) {
    for (const ModeInfo& m : Modes())
        if (m.mode == mode) return m;
    throw std::out_of_range("no such mode");
}

std::string Lowercase(const char* s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
    // hence the detour through unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace ContentGen
