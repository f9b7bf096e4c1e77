/*
 * Parses hand-written input scripts and plays them back through InputFeed, frame by frame. Parse
 * runs each line through LineParser and checks its timing with TimeFloor, so a syntax error or a
 * backward 'at' throws before anything is played. InputScriptPlayer::Step then runs commands in
 * order until one has to wait. Clicks, key taps and drags span several frames and are kept in
 * _active, which Continue advances on later steps. Step has to follow InputFeed::BeginFrame in a
 * frame, or the edges it feeds are cleared before they are read. Problems during playback are
 * reported, not thrown.
 */
#include "engine/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace Engine {
namespace {

// Beyond half a year of frames at 60 Hz a number is a typo, and the cap keeps
// cursor arithmetic far from overflow even where long is 32 bits.
constexpr long MAX_FRAMES = 1'000'000'000L;
constexpr double MAX_SECONDS = 1.0e9;
// Clock sums of a fixed step drift by a few ulps; a frame this close counts as on time.
constexpr double TIME_EPSILON = 1.0e-6;
constexpr long DEFAULT_DRAG_STEPS = 10;
// Scripts are written by hand; anything this large is not one.
constexpr std::uintmax_t MAX_SCRIPT_BYTES = 4u * 1024u * 1024u;

// The quoted flag outlives the quotes themselves, so that "10" in quotes can still be told from
// the number 10.
struct Token {
    std::string text;
    bool quoted = false;
};

// Turns one line into a command. It carries the source name and line number, so that every failure
// reads "name:line: problem".
class LineParser {
public:
    LineParser(std::string_view sourceName, int line) : _sourceName(sourceName), _line(line) {}

    [[noreturn]] void Fail(const std::string& problem) const {
        throw InputScriptError(_sourceName + ":" + std::to_string(_line) + ": " + problem);
    }

    // Splits on blanks, honouring double quotes, and drops the comment.
    std::vector<Token> Tokenize(std::string_view text) const {
        // For example, the line click "Main Menu/Play" # go gives two tokens: click, and the
        // quoted text Main Menu/Play.
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // Reached only between tokens, but an unquoted word also stops at '#', so a comment
            // needs no space before it. Inside quotes '#' is ordinary text.
            if (c == '#') break;
            Token token;
            if (c == '"') {
                const std::size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos) Fail("unterminated quote");
                token.text = std::string(text.substr(i + 1, close - i - 1));
                token.quoted = true;
                i = close + 1;
                // Without this check, "a"b would silently split into two tokens.
                if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '#') {
                    Fail("expected a space after the closing quote");
                }
            } else {
                const std::size_t start = i;
                while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '#' && text[i] != '"') ++i;
                if (i < text.size() && text[i] == '"') Fail("quote in the middle of a word");
                token.text = std::string(text.substr(start, i - start));
            }
            tokens.push_back(std::move(token));
        }
        return tokens;
    }

    // Accepts text only if all of it is a number; "12px" gives nothing. from_chars ignores the
    // locale, so the decimal separator is a point everywhere.
    static std::optional<double> ToNumber(std::string_view text) {
        double value = 0.0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ptr != end) return std::nullopt;
        // Written as a number but beyond double: callers reject it as out of range.
        if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
        // Empty text gets this far, because ptr equals end there; only the error code tells that
        // nothing was read.
        if (ec != std::errc()) return std::nullopt;
        return value;
    }

    // Decides between coordinate and path, so an object whose name is a number must be quoted in
    // the script.
    static bool LooksNumeric(const Token& token) { return !token.quoted && ToNumber(token.text).has_value(); }

    double Coordinate(const Token& token, const char* what) const {
        const std::optional<double> value = ToNumber(token.text);
        if (!value) Fail("bad " + std::string(what) + " '" + token.text + "'");
        // The infinity from ToNumber and a literal "inf" or "nan" end here. The float limit
        // matters because callers narrow the result, and converting a double beyond float's range
        // is undefined.
        if (!std::isfinite(*value) || std::fabs(*value) > std::numeric_limits<float>::max()) {
            Fail(std::string(what) + " '" + token.text + "' is out of range");
        }
        return *value;
    }

    // Reads a whole number from minimum to MAX_FRAMES; hint is added to the message inside the
    // parentheses.
    long Frames(const Token& token, long minimum, const char* what, const char* hint = "") const {
        long value = 0;
        const char* end = token.text.data() + token.text.size();
        const auto [ptr, ec] = std::from_chars(token.text.data(), end, value);
        // The size test wants the whole token consumed, so "2000000000x" is reported as malformed,
        // not as too large.
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && ptr == end && value > MAX_FRAMES)) {
            Fail(std::string(what) + " '" + token.text + "' is too large");
        }
        if (ec != std::errc() || ptr != end || value < minimum) {
            Fail("bad " + std::string(what) + " '" + token.text + "' (want a whole number >= " +
                 std::to_string(minimum) + hint + ")");
        }
        return value;
    }

    // "12" is frames, "1.5s" seconds.
    void Time(const Token& token, ScriptCommand& command, ScriptOp framesOp, ScriptOp secondsOp) const {
        const std::string& text = token.text;
        // The suffix alone picks the unit: "1.5s" becomes 1.5 seconds, "12" becomes 12 frames, and
        // "1.5" fails because frames must be whole. A lone "s" leaves empty text and fails too.
        if (!text.empty() && text.back() == 's') {
            const std::optional<double> value = ToNumber(std::string_view(text).substr(0, text.size() - 1));
            if (!value || !std::isfinite(*value) || *value < 0.0 || *value > MAX_SECONDS) {
                Fail("bad time '" + text + "' (want seconds >= 0 like 0.5s, or a frame count)");
            }
            command.op = secondsOp;
            command.seconds = *value;
        } else {
            command.op = framesOp;
            command.frames = Frames(token, 0, "time", ", or seconds like 0.5s");
        }
    }

    // A target is "X Y" or one path; returns the index after it.
    std::size_t Target(const std::vector<Token>& tokens, std::size_t at, ScriptTarget& target, const char* what) const {
        if (at >= tokens.size()) Fail("missing " + std::string(what));
        const Token& first = tokens[at];
        // One number commits to the "X Y" form, so "move 10 Menu" is an error and not a path named
        // 10. In "move 10 20" reading starts at index 1 and returns 3, which ExpectEnd compares
        // with the token count.
        if (LooksNumeric(first)) {
            if (at + 1 >= tokens.size() || !LooksNumeric(tokens[at + 1])) {
                Fail("missing Y coordinate after X '" + first.text + "' in " + what);
            }
            target.kind = ScriptTarget::Kind::Point;
            target.point.x = static_cast<float>(Coordinate(first, "X coordinate"));
            target.point.y = static_cast<float>(Coordinate(tokens[at + 1], "Y coordinate"));
            return at + 2;
        }
        // Only a quoted "" can get here, as unquoted words have at least one character.
        if (first.text.empty()) Fail("empty path in " + std::string(what));
        target.kind = ScriptTarget::Kind::Path;
        target.path = first.text;
        return at + 1;
    }

    Key KeyArgument(const Token& token) const {
        const std::optional<Key> key = KeyFromName(token.text);
        if (!key) Fail("unknown key '" + token.text + "'");
        return *key;
    }

    // Relies on tokens[0] being there; Parse skips lines without tokens.
    void ExpectEnd(const std::vector<Token>& tokens, std::size_t at) const {
        if (at < tokens.size()) Fail("unexpected '" + tokens[at].text + "' after " + tokens[0].text);
    }

    // Demands exactly count tokens, the command name included, so tokens up to count - 1 may be
    // indexed afterwards.
    void ExpectCount(const std::vector<Token>& tokens, std::size_t count, const char* usage) const {
        if (tokens.size() < count) Fail("missing argument: usage is '" + std::string(usage) + "'");
        ExpectEnd(tokens, count);
    }

    ScriptCommand Command(const std::vector<Token>& tokens) const {
        ScriptCommand command;
        command.line = _line;
        std::string name = tokens[0].text;
        // Makes command names case-insensitive; the on and off arguments are still compared
        // exactly. The lambda takes unsigned char because std::tolower is undefined for negative
        // values.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

        if (name == "wait" || name == "at") {
            ExpectCount(tokens, 2, name == "wait" ? "wait FRAMES|SECONDSs" : "at FRAME|SECONDSs");
            if (name == "wait") {
                Time(tokens[1], command, ScriptOp::WaitFrames, ScriptOp::WaitSeconds);
            } else {
                Time(tokens[1], command, ScriptOp::AtFrame, ScriptOp::AtSeconds);
            }
        } else if (name == "move") {
            command.op = ScriptOp::Move;
            ExpectEnd(tokens, Target(tokens, 1, command.target, "target: usage is 'move X Y' or 'move PATH'"));
        } else if (name == "press" || name == "release" || name == "click") {
            command.op = name == "press" ? ScriptOp::Press : name == "release" ? ScriptOp::Release : ScriptOp::Click;
            // The target is optional here: a bare "click" acts where the pointer already is.
            if (tokens.size() > 1) ExpectEnd(tokens, Target(tokens, 1, command.target, "target"));
        } else if (name == "drag") {
            command.op = ScriptOp::Drag;
            // Each Target call returns where the next argument starts. For "drag Menu 300 200 5"
            // the results are 2 and then 4, leaving token 4 as the step count.
            std::size_t at = Target(tokens, 1, command.target, "FROM: usage is 'drag FROM TO [STEPS]'");
            at = Target(tokens, at, command.to, "TO: usage is 'drag FROM TO [STEPS]'");
            command.frames = DEFAULT_DRAG_STEPS;
            // A minimum of one step keeps the release at least one frame after the press.
            if (at < tokens.size()) command.frames = Frames(tokens[at++], 1, "step count");
            ExpectEnd(tokens, at);
        } else if (name == "key" || name == "keydown" || name == "keyup") {
            command.op = name == "key" ? ScriptOp::Key : name == "keydown" ? ScriptOp::KeyDown : ScriptOp::KeyUp;
            ExpectCount(tokens, 2, (name + " NAME").c_str());
            command.key = KeyArgument(tokens[1]);
        } else if (name == "tilt") {
            command.op = ScriptOp::Tilt;
            ExpectCount(tokens, 4, "tilt X Y Z");
            command.tilt.x = static_cast<float>(Coordinate(tokens[1], "tilt X"));
            command.tilt.y = static_cast<float>(Coordinate(tokens[2], "tilt Y"));
            command.tilt.z = static_cast<float>(Coordinate(tokens[3], "tilt Z"));
        } else if (name == "screenshot") {
            command.op = ScriptOp::Screenshot;
            ExpectCount(tokens, 2, "screenshot FILE");
            if (tokens[1].text.empty()) Fail("empty screenshot file name");
            command.file = tokens[1].text;
        } else if (name == "focus" || name == "pause") {
            command.op = name == "focus" ? ScriptOp::Focus : ScriptOp::Pause;
            const std::string usage = name + " on|off";
            ExpectCount(tokens, 2, usage.c_str());
            if (tokens[1].text == "on") command.on = true;
            else if (tokens[1].text != "off") Fail("bad state '" + tokens[1].text + "': usage is '" + usage + "'");
        } else if (name == "quit") {
            command.op = ScriptOp::Quit;
            ExpectEnd(tokens, 1);
        } else {
            Fail("unknown command '" + tokens[0].text + "'");
        }
        return command;
    }

private:
    std::string _sourceName;
    int _line;
};

// Long runs of waits stop at the largest long instead of overflowing. Only a positive b is
// guarded, which suits frame counts that are never negative.
long SaturatingAdd(long a, long b) {
    if (b > 0 && a > std::numeric_limits<long>::max() - b) return std::numeric_limits<long>::max();
    return a + b;
}

// Where the script is at least, in each unit, to catch an 'at' that goes back.
struct TimeFloor {
    long frames = 0;
    double seconds = 0.0;

    // Tracks frames and seconds separately, since the frame rate is unknown while parsing. "wait
    // 1s" followed by "at 10" therefore passes, while "wait 20" followed by "at 10" fails.
    void Apply(const ScriptCommand& command, const LineParser& parser) {
        switch (command.op) {
        case ScriptOp::WaitFrames: frames = SaturatingAdd(frames, command.frames); break;
        case ScriptOp::WaitSeconds: seconds += command.seconds; break;
        case ScriptOp::AtFrame:
            if (command.frames < frames) {
                parser.Fail("'at " + std::to_string(command.frames) + "' goes back in time: the script is already at frame " +
                            std::to_string(frames));
            }
            frames = command.frames;
            break;
        case ScriptOp::AtSeconds:
            if (command.seconds + TIME_EPSILON < seconds) {
                std::ostringstream message;
                message << "'at " << command.seconds << "s' goes back in time: the script is already at " << seconds << "s";
                parser.Fail(message.str());
            }
            // The tolerance above may let through a time slightly below the floor; max keeps the
            // floor from moving back.
            seconds = std::max(seconds, command.seconds);
            break;
        case ScriptOp::Click:
        // The press takes one frame and the release the next, so a click run at frame 10 lets the
        // next command run at frame 12 at the earliest.
        case ScriptOp::Key: frames = SaturatingAdd(frames, 2); break;
        // Mirrors Continue: a drag of 10 steps begun at frame 5 lands at 15, and the next command
        // can run at 16.
        case ScriptOp::Drag: frames = SaturatingAdd(frames, SaturatingAdd(command.frames, 1)); break;
        default: break;
        }
    }
};

}  // namespace

// Returns a complete script or throws at the first bad line. Blank and comment lines yield no
// command but still count, so reported numbers match an editor's.
InputScript InputScript::Parse(std::string_view text, std::string_view sourceName) {
    InputScript script;
    script._sourceName = std::string(sourceName);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors on some systems add a BOM

    TimeFloor floor;
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t newline = text.find('\n');
        std::string_view current = text.substr(0, newline);
        // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Accepts Windows line endings; a leftover '\r' would otherwise stick to the last word.
        if (!current.empty() && current.back() == '\r') current.remove_suffix(1);

        const LineParser parser(script._sourceName, line);
        const std::vector<Token> tokens = parser.Tokenize(current);
        if (tokens.empty()) continue;
        ScriptCommand command = parser.Command(tokens);
        floor.Apply(command, parser);
        script._commands.push_back(std::move(command));
    }
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    // A folder or an unreadable path also gives false here, because the error-code overload does
    // not throw.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw InputScriptError(name + ": cannot open input script (no such file)");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw InputScriptError(name + ": cannot read input script: " + error.message());
    if (size > MAX_SCRIPT_BYTES) throw InputScriptError(name + ": input script is too large");

    std::ifstream file(path, std::ios::binary);
    if (!file) throw InputScriptError(name + ": cannot open input script");
    std::ostringstream contents;
    contents << file.rdbuf();
    // Only bad() counts as a failure. An empty file sets failbit on contents, not on file, and
    // parses to a script without commands.
    if (file.bad()) throw InputScriptError(name + ": error while reading input script");
    return Parse(contents.str(), name);
}

InputScriptPlayer::InputScriptPlayer(InputScript script, Callbacks callbacks)
    : _script(std::move(script)), _callbacks(std::move(callbacks)) {}

// A click, key tap or drag at the end counts as done once its release is sent, without the extra
// frame that separates it from a following command. A trailing wait holds this false until it is
// due.
bool InputScriptPlayer::finished() const {
    return _quit || ((!_active || _active->finishing) && _next >= _script.commands().size());
}

// Call once per frame with rising values. Commands run back to back within one step until a time
// command is not yet due, a multi-frame command becomes active, or the script quits.
void InputScriptPlayer::Step(long frame, double seconds) {
    if (_quit) return;
    if (_active && !Continue(frame, seconds)) return;
    const std::vector<ScriptCommand>& commands = _script.commands();
    while (_next < commands.size() && !_quit && !_active) {
        const ScriptCommand& command = commands[_next];
        if (!IsDue(command, frame, seconds)) return;
        // Time commands move the cursor to the moment they name, not to the
        // frame that reached it, so rounding never accumulates over many waits.
        switch (command.op) {
        case ScriptOp::WaitFrames:
            _cursor.frame = SaturatingAdd(_cursor.frame, command.frames);
            // The unit that the command does not name has no exact moment, so it takes the current
            // clock, never moving back.
            _cursor.seconds = std::max(_cursor.seconds, seconds);
            break;
        case ScriptOp::AtFrame:
            _cursor.frame = command.frames;
            _cursor.seconds = std::max(_cursor.seconds, seconds);
            break;
        case ScriptOp::WaitSeconds:
            // With 1/30 s frames and the cursor at 0, two waits of 0.05s run at about 0.067 and
            // 0.1. Counting the second from 0.067 would delay it to 0.133.
            _cursor.seconds += command.seconds;
            _cursor.frame = std::max(_cursor.frame, frame);
            break;
        case ScriptOp::AtSeconds:
            _cursor.seconds = command.seconds;
            _cursor.frame = std::max(_cursor.frame, frame);
            break;
        default: break;
        }
        // _next moves on before the command runs, so a command that fails is skipped, not retried.
        Run(_next++, frame);
    }
}

// Waits are measured from the cursor and 'at' from zero. A moment already past is due at once, and
// commands that aren't about time are due immediately.
bool InputScriptPlayer::IsDue(const ScriptCommand& command, long frame, double seconds) const {
    switch (command.op) {
    case ScriptOp::WaitFrames: return frame >= SaturatingAdd(_cursor.frame, command.frames);
    case ScriptOp::AtFrame: return frame >= command.frames;
    case ScriptOp::WaitSeconds: return seconds + TIME_EPSILON >= _cursor.seconds + command.seconds;
    case ScriptOp::AtSeconds: return seconds + TIME_EPSILON >= command.seconds;
    default: return true;
    }
}

// Advances the active command; true means it is over and Step may go on to the next one. The
// release and the end fall in different frames.
bool InputScriptPlayer::Continue(long frame, double seconds) {
    if (_active->finishing) {
        // Holds the script for the rest of the release frame, so the next press cannot share a
        // frame with this release.
        if (frame <= _active->endFrame) return false;
        _active.reset();
        // Later waits count from the end of the action, not from its start.
        _cursor.frame = std::max(_cursor.frame, frame);
        _cursor.seconds = std::max(_cursor.seconds, seconds);
        return true;
    }
    const ScriptCommand& command = _script.commands()[_active->index];
    const long elapsed = frame - _active->startFrame;
    // A second Step with the same frame number changes nothing, so the press is held for at least
    // one frame.
    if (elapsed <= 0) return false;
    switch (command.op) {
    case ScriptOp::Click: InputFeed::ReleasePointer(0); break;
    case ScriptOp::Key: InputFeed::ReleaseKey(command.key); break;
    case ScriptOp::Drag: {
        // Progress follows the frame number, so skipped frames are caught up. With 10 steps from x
        // 0 to x 100, frame 3 after the start gives t = 0.3 and x = 30.
        const long step = std::min(elapsed, command.frames);
        if (step < command.frames) {
            const double t = static_cast<double>(step) / static_cast<double>(command.frames);
            const ScreenPoint& a = _active->from;
            const ScreenPoint& b = _active->to;
            InputFeed::MovePointer({static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t)});
            return false;
        }
        // Land exactly on the target: interpolation could stop a hair short.
        InputFeed::MovePointer(_active->to);
        InputFeed::ReleasePointer(0);
        break;
    }
    default: break;
    }
    _active->finishing = true;
    _active->endFrame = frame;
    return false;
}

void InputScriptPlayer::Run(std::size_t index, long frame) {
    const ScriptCommand& command = _script.commands()[index];
    // Moves the pointer to the command's target if it has one; false (error
    // reported) when a path names no object.
    const auto moveToTarget = [&]() {
        // No target means staying in place, which counts as success.
        if (command.target.kind == ScriptTarget::Kind::None) return true;
        const std::optional<ScreenPoint> point = Resolve(command, command.target);
        if (point) InputFeed::MovePointer(*point);
        return point.has_value();
    };

    switch (command.op) {
    case ScriptOp::Move: moveToTarget(); break;
    case ScriptOp::Press:
        if (moveToTarget()) InputFeed::PressPointer(0);
        break;
    case ScriptOp::Release:
        if (moveToTarget()) InputFeed::ReleasePointer(0);
        break;
    case ScriptOp::Click:
        if (moveToTarget()) {
            InputFeed::PressPointer(0);
            // Set only after a successful press. If the path was not found, nothing is active and
            // the next command can run in the same frame.
            _active = Active{index, frame, {}, {}};
        }
        break;
    case ScriptOp::Drag: {
        // Both ends are resolved before any input is fed, so a missing destination can't leave the
        // button pressed. They are then fixed: an object that moves during the drag is not
        // followed.
        const std::optional<ScreenPoint> from = Resolve(command, command.target);
        if (!from) break;
        const std::optional<ScreenPoint> to = Resolve(command, command.to);
        if (!to) break;
        InputFeed::MovePointer(*from);
        InputFeed::PressPointer(0);
        _active = Active{index, frame, *from, *to};
        break;
    }
    case ScriptOp::Key:
        InputFeed::PressKey(command.key);
        _active = Active{index, frame, {}, {}};
        break;
    case ScriptOp::KeyDown: InputFeed::PressKey(command.key); break;
    case ScriptOp::KeyUp: InputFeed::ReleaseKey(command.key); break;
    case ScriptOp::Tilt: InputFeed::SetAcceleration(command.tilt); break;
    case ScriptOp::Screenshot:
        if (_callbacks.screenshot) {
            _callbacks.screenshot(command.file);
        } else {
            ReportError(command, "screenshot '" + command.file + "' skipped: nothing takes screenshots here");
        }
        break;
    case ScriptOp::Focus:
    case ScriptOp::Pause: {
        const auto& change = command.op == ScriptOp::Focus ? _callbacks.focus : _callbacks.pause;
        if (change) change(command.on);
        else ReportError(command, std::string(command.op == ScriptOp::Focus ? "focus" : "pause") +
                                      " skipped: nothing runs an app here");
        break;
    }
    case ScriptOp::Quit:
        // Set before the callback, so finished() is already true if the callback asks.
        _quit = true;
        if (_callbacks.quit) _callbacks.quit();
        break;
    default: break;  // time commands did their work in Step
    }
}

// An empty result means the error has been reported and the command should be skipped. Paths are
// looked up when the command runs, so they may name objects created earlier in playback.
std::optional<ScreenPoint> InputScriptPlayer::Resolve(const ScriptCommand& command, const ScriptTarget& target) {
    if (target.kind == ScriptTarget::Kind::Point) return target.point;
    if (!_callbacks.resolveTarget) {
        ReportError(command, "cannot find '" + target.path + "': scene object paths are not available here");
        return std::nullopt;
    }
    std::optional<ScreenPoint> point = _callbacks.resolveTarget(target.path);
    if (!point) ReportError(command, "no scene object at '" + target.path + "'; command skipped");
    return point;
}

void InputScriptPlayer::ReportError(const ScriptCommand& command, const std::string& problem) {
    // Without an onError callback the problem is dropped, and playback goes on either way.
    if (_callbacks.onError) {
        _callbacks.onError(PrintableText(_script.sourceName() + ":" + std::to_string(command.line) + ": " + problem));
    }
}

}  // namespace Engine
