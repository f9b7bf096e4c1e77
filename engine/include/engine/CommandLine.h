#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/PrintableText.h"
#include "engine/Screen.h"

namespace Engine {

// How a run of the program is set up from its command line.
struct RunOptions {
    bool headless = false;         // no window; offscreen drawing; virtual clock
    float fixedStep = 0;           // > 0: virtual clock with this frame duration
    float fixedStepJitter = 0;     // > 0: virtual frames vary by up to this fraction (seeded by `seed`)
    long frames = -1;              // quit after this many frames (-1: run until closed)
    double seconds = -1;           // quit after this much real (or virtual) time
    std::string script;            // input script to replay
    std::string audioOut;          // write the session's sound to this WAV file
    std::string dataDir;           // overrides the data folder
    std::string contentDir;        // content folder (scenes, templates, resources)
    std::string scene;             // start in this scene instead of build index 0
    int width = 1280, height = 720;
    ScreenInsets safeArea;         // pixels a simulated notch takes off each edge
    std::optional<uint32_t> seed;  // seeds the shared random generator
    bool reportStartup = false;    // print "first_frame rss_kb=N" once the first frame is shown
    bool realClock = false;        // headless, but on the real clock at 60 frames a second
    bool reportFrames = false;     // print the longest frame-to-frame time at quit
    double slowFrameMs = 100;      // with reportFrames: name each frame this long or longer (six frames at 60 a second: a hitch anyone sees)
    bool help = false;
    bool version = false;
};

// The message quotes the argument as given; control bytes in it are escaped so
// printing the message cannot play tricks on the terminal.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(PrintableText(message)) {}
};

// Throws UsageError with a message that names the bad argument.
RunOptions ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText(const std::string& programName);

}  // namespace Engine
