#pragma once

// Input scripts replay a session without a person at the keyboard.
//
// Format: plain text, one command per line. '#' starts a comment that runs to
// the end of the line; blank lines are ignored. Words are separated by spaces
// or tabs; wrap a word in double quotes when it contains spaces or a '#', or
// when a path looks like a number ("Canvas/Play Button", "3").
//
// Commands run in order. Each one starts when the one before it is done, so
// time only moves forward through 'wait', 'at' and the multi-frame commands
// (click, key, drag), which hold the script until they finish. The script
// goes on the frame after a multi-frame command's last one, so each of its
// presses and releases is seen on a frame of its own: "click A" then
// "click B" presses A on frame f, releases it on f+1, presses B on f+2.
// A click or key takes 2 frames; a drag of N steps takes N+1.
//
//   wait 10              ten frames after the previous command
//   wait 0.5s            half a second of the virtual clock after it
//   at 120               at frame 120 of the session
//   at 2.5s              at 2.5 s of the session
//   move X Y             pointer to screen pixels (origin top-left, y down)
//   move PATH            pointer to the on-screen centre of a scene object:
//                        names from a root object down, '/' separated
//                        (Canvas/Panel/Button)
//   press [TARGET]       primary button down, moving to TARGET first if given
//   release [TARGET]     primary button up, moving to TARGET first if given
//   click [TARGET]       press this frame, release on the next one
//   drag FROM TO [N]     press at FROM, move in N equal steps, one a frame,
//                        to TO and release there; N defaults to 10
//   key NAME             key down this frame, up on the next one
//   keydown NAME         key down (stays down)
//   keyup NAME           key up
//   tilt X Y Z           accelerometer reading in g
//   screenshot FILE      capture this frame; relative paths go to the data folder
//   focus on|off         the window gains or loses the input focus, as when the
//                        player switches to another app and back
//   pause on|off         the app is sent to the background or brought back
//   quit                 end the session cleanly; later lines never run
//
// TARGET, FROM and TO are either two numbers "X Y" or one PATH. Frame counts
// are whole numbers >= 0 (N >= 1); seconds are written with a trailing 's'.
// Key names are case-insensitive: space, escape (esc, back), return (enter),
// backspace, tab, up, down, left, right, a..z, 0..9, f1..f12, leftshift,
// leftcontrol and the others listed with KeyFromName.
//
// Frames count from 0 and seconds from 0.0 at the start of the session. An
// 'at' earlier than where the script already is would make time run
// backwards: the parser rejects it when both are in the same unit (frames or
// seconds). Across units it cannot tell, and an 'at' whose moment has
// already passed at run time simply runs at once. A frame whose clock is
// within a microsecond of a moment counts as reaching it, so a fixed 1/60 s
// step that sums to 0.49999... still reaches 0.5s on frame 30.
//
// Example:
//   wait 1s
//   click Canvas/MainMenu/PlayButton
//   wait 30
//   drag 100 400 500 400 20     # swipe right over 20 frames
//   key escape
//   screenshot after-swipe.png
//   quit

#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/PrintableText.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Message: "<source>:<line>: <problem>", or "<file>: <problem>" when the file
// itself cannot be read.
// The message quotes the script's text; control bytes in it are escaped.
class InputScriptError : public std::runtime_error {
public:
    explicit InputScriptError(const std::string& message) : std::runtime_error(PrintableText(message)) {}
};

struct ScriptTarget {
    enum class Kind { None, Point, Path };
    Kind kind = Kind::None;
    ScreenPoint point;  // Kind::Point
    std::string path;   // Kind::Path
};

enum class ScriptOp {
    WaitFrames, WaitSeconds, AtFrame, AtSeconds,
    Move, Press, Release, Click, Drag,
    Key, KeyDown, KeyUp,
    Tilt, Screenshot, Focus, Pause, Quit,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;
    long frames = 0;       // WaitFrames, AtFrame; steps for Drag
    double seconds = 0.0;  // WaitSeconds, AtSeconds
    ScriptTarget target;   // Move, Press, Release, Click; FROM for Drag
    ScriptTarget to;       // Drag
    Key key = Key::Unknown;
    Acceleration tilt;
    std::string file;      // Screenshot
    bool on = false;       // Focus (focused), Pause (paused)
};

class InputScript {
public:
    // Throws InputScriptError on the first bad line.
    static InputScript Parse(std::string_view text, std::string_view sourceName);
    // Throws InputScriptError naming the file when it cannot be read.
    static InputScript Load(const std::filesystem::path& path);

    const std::string& sourceName() const { return _sourceName; }
    const std::vector<ScriptCommand>& commands() const { return _commands; }

private:
    std::string _sourceName;
    std::vector<ScriptCommand> _commands;
};

// Plays a script into InputFeed. The engine loop calls Step once a frame,
// after InputFeed::BeginFrame and before game code runs.
class InputScriptPlayer {
public:
    struct Callbacks {
        // Screen centre of the scene object at a path, nullopt when there is none.
        std::function<std::optional<ScreenPoint>(std::string_view path)> resolveTarget;
        std::function<void(const std::string& file)> screenshot;
        std::function<void()> quit;
        // The app's focus and pause state, as the platform would change them.
        std::function<void(bool focused)> focus;
        std::function<void(bool paused)> pause;
        // A command that cannot run ("<source>:<line>: ..."); the player skips
        // it and carries on.
        std::function<void(const std::string& message)> onError;
    };

    InputScriptPlayer(InputScript script, Callbacks callbacks);

    // Runs every command due at this frame (counted from 0) and clock time.
    void Step(long frame, double seconds);
    bool finished() const;

private:
    struct Moment {
        long frame = 0;
        double seconds = 0.0;
    };
    // A multi-frame command under way.
    struct Active {
        std::size_t index = 0;  // into the script's commands; survives copying the player
        long startFrame = 0;
        ScreenPoint from;
        ScreenPoint to;
        // Its last input went out on endFrame; the script resumes after it.
        bool finishing = false;
        long endFrame = 0;
    };

    bool IsDue(const ScriptCommand& command, long frame, double seconds) const;
    // False when the active command needs more frames.
    bool Continue(long frame, double seconds);
    void Run(std::size_t index, long frame);
    std::optional<ScreenPoint> Resolve(const ScriptCommand& command, const ScriptTarget& target);
    void ReportError(const ScriptCommand& command, const std::string& problem);

    InputScript _script;
    Callbacks _callbacks;
    std::size_t _next = 0;
    Moment _cursor;
    std::optional<Active> _active;
    bool _quit = false;
};

}  // namespace Engine
