/*
 * Turns the argument list into a RunOptions and holds the matching help text. Arguments are read
 * left to right, each value is converted and range-checked as it is met, and rules that involve
 * several options wait until all have been read. Any problem throws UsageError, so a caller gets
 * either a complete result or none. An option that is not given keeps the default RunOptions has.
 */
#include "engine/CommandLine.h"

#include <charconv>
#include <cmath>

namespace Engine {

namespace {
// Accepts text only if the whole of it is one number that fits T. from_chars stops at the first
// character it cannot use, so "12x" parses as 12 but leaves end before the x and is refused. Empty
// text, a leading space or plus sign, and values out of range fail too, as does "-1" for an
// unsigned T such as the seed's.
template <class T>
T Number(const std::string& flag, const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(flag + ": '" + text + "' is not a valid number");
    // from_chars reads "inf" and "nan" as valid floating-point values. NaN would then slip through
    // the callers' range checks, since every comparison with it is false.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) throw UsageError(flag + ": '" + text + "' is not a finite number");
    return value;
}
}  // namespace

RunOptions ParseCommandLine(const std::vector<std::string>& args) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string flag = a, inlineValue;
        bool hasInline = false;
        // Splits "--name=value" at the first '=', so "--script=a=b" gives the value "a=b".
        // hasInline is kept apart from the text because "--script=" supplies an empty value, which
        // must not make the parser take the next argument instead. Arguments without the leading
        // "--" are left whole.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            flag = a.substr(0, eq);
            inlineValue = a.substr(eq + 1);
            hasInline = true;
        }
        // Fetches the current option's value, inline or from the next argument. The second form
        // advances the loop's own index so the value is not parsed again as an option, which means
        // a branch must call this exactly once. The next argument is taken whatever it looks like:
        // in "--frames -5" the "-5" arrives here and the range check refuses it.
        auto value = [&]() -> std::string {
            if (hasInline) return inlineValue;
            if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
            return args[++i];
        };
        if (flag == "-h" || flag == "--help") o.help = true;
        else if (flag == "--version") o.version = true;
        else if (flag == "--headless") o.headless = true;
        else if (flag == "--report-startup") o.reportStartup = true;
        else if (flag == "--real-clock") o.realClock = true;
        else if (flag == "--report-frames") o.reportFrames = true;
        else if (flag == "--report-frames-over") {
            // A threshold switches frame reporting on by itself, so --report-frames need not be
            // given as well.
            o.slowFrameMs = Number<double>(flag, value());
            if (o.slowFrameMs < 0) throw UsageError("--report-frames-over: expected milliseconds, 0 or more");
            o.reportFrames = true;
        }
        else if (flag == "--fixed-step") {
            o.fixedStep = Number<float>(flag, value());
            // Zero is refused here, which lets the checks after the loop read a positive fixedStep
            // as "a step was given".
            if (o.fixedStep <= 0 || o.fixedStep > 1) throw UsageError("--fixed-step: expected seconds between 0 and 1");
        } else if (flag == "--fixed-step-jitter") {
            o.fixedStepJitter = Number<float>(flag, value());
            // With the largest fraction, 0.9, the smallest factor is 1 - 0.9 = 0.1, so a varied
            // frame still has a positive length.
            if (o.fixedStepJitter < 0 || o.fixedStepJitter > 0.9f)
                throw UsageError("--fixed-step-jitter: expected a fraction between 0 and 0.9");
        } else if (flag == "--frames") {
            o.frames = Number<long>(flag, value());
            if (o.frames < 0) throw UsageError("--frames: expected a count of 0 or more");
        } else if (flag == "--seconds") {
            o.seconds = Number<double>(flag, value());
            if (o.seconds < 0) throw UsageError("--seconds: expected 0 or more");
        } else if (flag == "--script") o.script = value();
        else if (flag == "--audio-out") o.audioOut = value();
        else if (flag == "--data-dir") o.dataDir = value();
        else if (flag == "--content") o.contentDir = value();
        else if (flag == "--scene") o.scene = value();
        else if (flag == "--size") {
            std::string v = value();
            // Splits at the first 'x': "1280x720" has it at index 4, giving "1280" and "720". A
            // second 'x' stays in the height text, where Number refuses it, and so does a missing
            // side, which leaves empty text.
            auto x = v.find('x');
            if (x == std::string::npos) throw UsageError("--size: expected WIDTHxHEIGHT, e.g. 1280x720");
            o.width = Number<int>(flag, v.substr(0, x));
            o.height = Number<int>(flag, v.substr(x + 1));
            if (o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
                throw UsageError("--size: width and height must be between 64 and 8192");
        } else if (flag == "--safe-area") {
            std::string v = value();
            int parts[4];
            size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                size_t comma = v.find(',', start);
                // The first three parts must be followed by a comma and the fourth must not. The
                // two conditions being equal means the count is wrong: "80,0,0" finds no comma at
                // k = 2 (true == true), and "80,0,0,0,5" still finds one at k = 3 (false ==
                // false).
                if ((k < 3) == (comma == std::string::npos))
                    throw UsageError("--safe-area: expected LEFT,TOP,RIGHT,BOTTOM in pixels, e.g. 80,0,0,0; got '" + v + "'");
                parts[k] = Number<int>(flag, v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (parts[k] < 0 || parts[k] > 8192) throw UsageError("--safe-area: each inset must be between 0 and 8192 pixels");
                // After the fourth part comma is npos and this wraps to 0, which does no harm
                // because the loop ends there.
                start = comma + 1;
            }
            o.safeArea = ScreenInsets{parts[0], parts[1], parts[2], parts[3]};
        } else if (flag == "--seed") o.seed = Number<uint32_t>(flag, value());
        else throw UsageError("unknown argument '" + a + "' (see --help)");
    }
    // Checked after the loop so that the order of the options does not matter.
    if (o.realClock && o.fixedStep > 0) throw UsageError("--real-clock and --fixed-step exclude each other");
    // Jitter needs a virtual clock, which comes from a fixed step or from --headless without
    // --real-clock. "--headless --fixed-step-jitter 0.2" passes, and so does a windowed run with
    // "--fixed-step 0.02", but adding --real-clock to the first is refused. A jitter of 0 is
    // accepted with any clock.
    if (o.fixedStepJitter > 0 && (!o.headless || o.realClock) && o.fixedStep <= 0)
        throw UsageError("--fixed-step-jitter: only the virtual clock has frames to vary (add --headless or --fixed-step)");
    return o;
}

// The text is separate from the parser, so a new option or a changed limit has to be entered in
// both places.
std::string UsageText(const std::string& programName) {
    return "Usage: " + programName + R"( [options]

Starts the game in a window. Without a display use --headless (or run it under xvfb-run).

Options:
  -h, --help            show this help and exit
      --version         print the version and exit
      --headless        no window: draw offscreen, use the virtual clock (1/60 s frames
                        unless --fixed-step says otherwise)
      --fixed-step SEC  virtual clock: every frame lasts exactly SEC seconds
      --real-clock      with --headless: keep the real clock, 60 frames a second, so a
                        run lasts as long as it would in a window (sessions with services)
      --fixed-step-jitter F
                        virtual clock: each frame lasts the step times a factor drawn
                        evenly from [1-F, 1+F] (F up to 0.9), repeatably from --seed
      --frames N        quit cleanly after N frames (quit hooks and saves run)
      --seconds S       quit cleanly after S seconds (virtual seconds on the virtual clock)
      --script FILE     replay an input script (pointer moves, presses, drags, keys,
                        waits, screenshots; see README)
      --audio-out FILE  write the session's sound to FILE (48 kHz stereo float WAV);
                        with it no sound goes to the device
      --data-dir DIR    keep settings, saves, logs and screenshots in DIR
                        (default: $BEATSTAGE_DATA_DIR, else $XDG_DATA_HOME/<app id>,
                        else ~/.local/share/<app id>)
      --content DIR     load scenes, templates and resources from DIR
      --scene NAME      start in scene NAME instead of the first scene of the build list
      --size WxH        window or offscreen size in pixels (default 1280x720)
      --safe-area L,T,R,B
                        pixels a phone's notch or rounded corners would cover at the
                        left, top, right and bottom edges (default 0,0,0,0: the whole
                        window is safe); screens that fit the safe area move inside
      --seed N          seed the shared random generator (for replayable sessions)
      --report-startup  print "first_frame rss_kb=N pictures_kb=N clips_kb=N" when the
                        first frame is on screen
                        (used by the startup benchmark)
      --report-frames   print "slow_frame F ms=X at_s=T" for each frame that took 100 ms
                        or more and "frames N worst_frame_ms=X worst_frame=F" at quit:
                        times between frame starts on the real clock, whatever the clock
      --report-frames-over MS
                        as --report-frames, naming each frame that took MS milliseconds
                        or more instead

Exit status: 0 on a clean quit, 1 on bad content or a failed start, 2 on bad arguments.
)";
}

}  // namespace Engine
