/*
 * Tests the input script parser and player: scripts given as text or files are turned into
 * commands, and those commands are stepped against the simulated input state. The parse tests
 * compare commands and error messages directly. The player tests hand parsed scripts to a fixture
 * that opens an input frame, steps the player and then records what the input queries report.
 * InputFeed state is static and outlives a single test, so the fixture resets it before and after.
 * Expected frame numbers follow from the rule that a key or click holds the script for two frames,
 * while moves, presses and releases take none.
 */
#include "engine/Input.h"
#include "engine/InputScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Engine;

namespace {

std::string Format(ScreenPoint p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g,%g", p.x, p.y);
    return buffer;
}

// ---- parsing ----------------------------------------------------------------

struct BadScript {
    const char* text;
    // Counted from 1, with comment lines and blank lines included.
    int line;
    const char* problem;  // part of the message after "bad.input:<line>: "
};

// Each row must fail with an InputScriptError whose message starts with the source name and line.
// The "at" rows show that time is checked while parsing: after "at 5", a click fills frames 5 and
// 6, so the next command cannot start before 7 and "at 6" is refused.
TEST(InputScriptParse, ErrorsNameSourceLineAndProblem) {
    const BadScript cases[] = {
        {"jump 10", 1, "unknown command 'jump'"},
        {"# intro\n\n  wait ten", 3, "bad time 'ten'"},
        {"wait -1", 1, "bad time '-1'"},
        {"wait 1.5", 1, "bad time '1.5'"},
        {"wait 0.5x", 1, "bad time '0.5x'"},
        {"wait -2s", 1, "bad time '-2s'"},
        {"wait 99999999999999999999", 1, "too large"},
        {"wait", 1, "missing argument"},
        {"wait 1 2", 1, "unexpected '2'"},
        {"move", 1, "missing target"},
        {"move 10", 1, "missing Y coordinate"},
        {"move 10 abc", 1, "missing Y coordinate"},
        {"move 1e999 3", 1, "out of range"},
        {"move 3 nan", 1, "out of range"},
        {"wait 1e999s", 1, "bad time"},
        {"press 1 2 3", 1, "unexpected '3'"},
        {"drag 0 0", 1, "missing TO"},
        {"drag 0 0 5 5 0", 1, "bad step count '0'"},
        {"drag 0 0 5 5 2.5", 1, "bad step count '2.5'"},
        {"key", 1, "missing argument"},
        {"key 1\nkey foo", 2, "unknown key 'foo'"},
        {"keydown unknown", 1, "unknown key 'unknown'"},
        {"tilt 0 1", 1, "missing argument"},
        {"tilt 0 x 1", 1, "bad tilt Y 'x'"},
        {"screenshot", 1, "missing argument"},
        {"quit now", 1, "unexpected 'now'"},
        {"focus", 1, "usage is 'focus on|off'"},
        {"pause maybe", 1, "bad state 'maybe'"},
        {"focus off now", 1, "unexpected 'now'"},
        {"move \"Canvas/Play", 1, "unterminated quote"},
        {"at 10\nat 5", 2, "goes back in time"},
        {"wait 2s\nat 1.5s", 2, "goes back in time"},
        {"at 5\nclick 1 1\nat 6", 3, "goes back in time"},  // the click holds the script for two frames
        {"drag 0 0 1 1 8\nat 7", 2, "goes back in time"},
    };
    for (const BadScript& c : cases) {
        try {
            InputScript::Parse(c.text, "bad.input");
            // Records the failure without leaving the test, so the remaining rows are still
            // checked.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InputScriptError& error) {
            const std::string message = error.what();
            const std::string prefix = "bad.input:" + std::to_string(c.line) + ": ";
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a "starts with" check. The problem text below may stand anywhere in the
            // message.
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
}

// One script with each accepted spelling: a byte order mark, mixed line endings, upper case
// commands, trailing comments, quoted and bare paths, and a last line without a newline. A '#'
// inside quotes belongs to the path, as "Play Button #2" shows.
TEST(InputScriptParse, ReadsEveryCommandForm) {
    const InputScript script = InputScript::Parse(
        "\xEF\xBB\xBF# session\r\n"
        "\r\n"
        "WAIT 10   # frames\r\n"
        "wait 0.5s\n"
        "at 120\n"
        "at 2.5s\n"
        "move -4 7.5\n"
        "move \"Canvas/Play Button #2\"\n"
        "press\n"
        "release Canvas/Panel\n"
        "click \"3\"\n"
        "drag 1 2 Canvas/Slot\n"
        "drag A/B 5 6 3\n"
        "key Enter\n"
        "keydown LeftShift\n"
        "keyup shift\n"
        "tilt 0.1 -0.9 0\n"
        "screenshot \"shots/after menu.png\"\n"
        "quit",
        "all.input");

    const std::vector<ScriptCommand>& c = script.commands();
    // Stops the test on a wrong count, because the checks below index up to c[16].
    ASSERT_EQ(c.size(), 17u);
    EXPECT_EQ(script.sourceName(), "all.input");
    EXPECT_EQ(c[0].op, ScriptOp::WaitFrames);
    EXPECT_EQ(c[0].frames, 10);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].op, ScriptOp::WaitSeconds);
    EXPECT_DOUBLE_EQ(c[1].seconds, 0.5);
    EXPECT_EQ(c[2].op, ScriptOp::AtFrame);
    EXPECT_EQ(c[2].frames, 120);
    EXPECT_EQ(c[3].op, ScriptOp::AtSeconds);
    EXPECT_DOUBLE_EQ(c[3].seconds, 2.5);
    EXPECT_EQ(c[4].target.kind, ScriptTarget::Kind::Point);
    EXPECT_EQ(Format(c[4].target.point), "-4,7.5");
    EXPECT_EQ(c[5].target.kind, ScriptTarget::Kind::Path);
    EXPECT_EQ(c[5].target.path, "Canvas/Play Button #2");
    EXPECT_EQ(c[6].op, ScriptOp::Press);
    EXPECT_EQ(c[6].target.kind, ScriptTarget::Kind::None);
    EXPECT_EQ(c[7].op, ScriptOp::Release);
    EXPECT_EQ(c[7].target.path, "Canvas/Panel");
    EXPECT_EQ(c[8].target.kind, ScriptTarget::Kind::Path) << "a quoted number is a path";
    EXPECT_EQ(c[8].target.path, "3");
    EXPECT_EQ(c[9].target.kind, ScriptTarget::Kind::Point);
    EXPECT_EQ(c[9].to.path, "Canvas/Slot");
    EXPECT_EQ(c[9].frames, 10) << "default drag steps";
    EXPECT_EQ(c[10].target.path, "A/B");
    EXPECT_EQ(Format(c[10].to.point), "5,6");
    EXPECT_EQ(c[10].frames, 3);
    EXPECT_EQ(c[11].op, ScriptOp::Key);
    // "Enter" is an alias, so the command holds the same key that "return" would give.
    EXPECT_EQ(c[11].key, Key::Return);
    EXPECT_EQ(c[12].key, Key::LeftShift);
    EXPECT_EQ(c[13].op, ScriptOp::KeyUp);
    EXPECT_EQ(c[14].op, ScriptOp::Tilt);
    EXPECT_EQ(c[14].tilt, (Acceleration{0.1f, -0.9f, 0.0f}));
    EXPECT_EQ(c[15].file, "shots/after menu.png");
    EXPECT_EQ(c[16].op, ScriptOp::Quit);
    EXPECT_EQ(c[16].line, 19);
}

TEST(InputScriptLoad, MissingFileIsNamedInTheError) {
    // The parent directory is absent as well, so the load fails whatever else lies in the temp
    // directory.
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "no-such-dir-h3" / "gone.input";
    try {
        InputScript::Load(missing);
        FAIL() << "loaded a missing file";
    } catch (const InputScriptError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
    }
}

TEST(InputScriptLoad, ParseErrorsInAFileCarryItsPath) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "input-script-test-bad.input";
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before Load reads it.
    std::ofstream(path) << "wait 1\nfly away\n";
    try {
        InputScript::Load(path);
        ADD_FAILURE() << "accepted a bad command";
    } catch (const InputScriptError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string() + ":2: unknown command"), std::string::npos)
            << error.what();
    }
    // Reached on both outcomes, since the failure above does not return and the expected exception
    // is caught.
    std::filesystem::remove(path);
}

TEST(InputScriptLoad, ShippedScriptsParse) {
    // Found relative to this source file's path as the compiler was given it, so the test needs
    // the source tree at run time.
    const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path() / "../../content/scripts";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".input") continue;
        ++count;
        EXPECT_NO_THROW(InputScript::Load(entry.path())) << entry.path();
    }
    // Without this, a directory holding no .input files would pass with nothing parsed.
    EXPECT_GT(count, 0);
}

// ---- playing ----------------------------------------------------------------

// Runs a script the way the engine loop does, 60 frames a second, and writes
// down every edge game code could observe: "<frame> <what>".
class InputScriptPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputFeed::Reset();
        callbacks.onError = [this](const std::string& message) { errors.push_back(message); };
        // Stands in for the scene lookup. It reads the objects map at the time of the call, so a
        // test can fill the map after SetUp has run.
        callbacks.resolveTarget = [this](std::string_view path) -> std::optional<ScreenPoint> {
            // Logged before the lookup, so paths that are not found show up in the list too.
            resolved.emplace_back(path);
            const auto found = objects.find(std::string(path));
            if (found == objects.end()) return std::nullopt;
            return found->second;
        };
    }
    void TearDown() override { InputFeed::Reset(); }

    // Runs the script from frame 0 with a new player and returns a copy of the events so far. The
    // recorded lists are not cleared, so a second call in one test adds to them. Changes to
    // callbacks have to be made before the call, since the player is built from them here.
    std::vector<std::string> Play(const char* text, long frames) {
        player.emplace(InputScript::Parse(text, "test.input"), callbacks);
        for (long frame = 0; frame < frames; ++frame) RunFrame(frame, static_cast<double>(frame) / 60.0);
        return events;
    }

    // The order matters: BeginFrame drops the edges of the frame before, Step feeds the new ones,
    // and only then are they read. With BeginFrame after Step, the scripted edges would be gone
    // before they were seen.
    void RunFrame(long frame, double seconds) {
        InputFeed::BeginFrame();
        player->Step(frame, seconds);
        const std::string at = std::to_string(frame) + " ";
        // Only these four keys are watched, so scripts that expect key events must use them.
        // Within a frame, events are listed in this order and keys come before the pointer,
        // whatever order the script had.
        for (const Key key : {Key::A, Key::B, Key::C, Key::X}) {
            const std::string name(KeyName(key));
            if (Input::KeyWentDown(key)) events.push_back(at + name + " down");
            if (Input::KeyWentUp(key)) events.push_back(at + name + " up");
        }
        if (Input::PointerWentDown()) events.push_back(at + "press " + Format(Input::PointerPosition()));
        if (Input::PointerWentUp()) events.push_back(at + "release " + Format(Input::PointerPosition()));
        // One entry per call, so the index equals the frame number only when frames are run one by
        // one from 0.
        pointerTrail.push_back(Format(Input::PointerPosition()));
        heldTrail.push_back(Input::PointerHeld());
    }

    InputScriptPlayer::Callbacks callbacks;
    std::optional<InputScriptPlayer> player;
    std::map<std::string, ScreenPoint> objects;
    std::vector<std::string> resolved;
    std::vector<std::string> errors;
    std::vector<std::string> events;
    std::vector<std::string> pointerTrail;
    std::vector<bool> heldTrail;
};

using Events = std::vector<std::string>;

// "wait 2" puts the first group on frame 2 and "wait 3" the second on frame 5. "key b" goes down
// on 5 and up on 6, so "key c" cannot start before 7.
TEST_F(InputScriptPlayerTest, KeysAndPointerChangeOnTheScriptedFrames) {
    const Events events = Play(
        "wait 2\n"
        "keydown a\n"
        "move 10 20\n"
        "press\n"
        "wait 3\n"
        "keyup a\n"
        "release 30 40\n"
        "key b\n"
        "key c\n",
        10);
    EXPECT_EQ(events, (Events{"2 a down", "2 press 10,20", "5 a up", "5 b down", "5 release 30,40",
                              "6 b up", "7 c down", "8 c up"}));
    // Held on frames 2, 3 and 4. The release on frame 5 has already taken effect when that frame
    // is recorded.
    EXPECT_EQ(heldTrail, (std::vector<bool>{false, false, true, true, true, false, false, false, false, false}));
    EXPECT_TRUE(player->finished());
}

// The first click takes frames 5 and 6, the second 7 and 8. The script is free again on 9, and
// "wait 1" moves the last press to 10.
TEST_F(InputScriptPlayerTest, ClickPressesThenReleasesOnTheNextFrame) {
    const Events events = Play(
        "at 5\n"
        "click 100 50\n"
        "click 10 10\n"
        "wait 1\n"
        "click 0 0\n",
        13);
    EXPECT_EQ(events, (Events{"5 press 100,50", "6 release 100,50", "7 press 10,10", "8 release 10,10",
                              "10 press 0,0", "11 release 0,0"}));
}

TEST_F(InputScriptPlayerTest, FinishedOnlyAfterTheLastMultiFrameCommandEnds) {
    player.emplace(InputScript::Parse("click 1 1", "test.input"), callbacks);
    EXPECT_FALSE(player->finished());
    RunFrame(0, 0.0);
    EXPECT_FALSE(player->finished());
    RunFrame(0, 0.0);  // the same frame again is not the next frame
    EXPECT_FALSE(player->finished());
    RunFrame(1, 1.0 / 60);
    EXPECT_TRUE(player->finished());
    EXPECT_EQ(events, (Events{"0 press 1,1", "1 release 1,1"}));
}

// Four steps from 0,0 to 100,50 add 25,12.5 on each frame after the press. The fourth step reaches
// the target and releases in the same frame, so the next command runs on frame 5.
TEST_F(InputScriptPlayerTest, DragMovesInEqualStepsAndReleasesOnTheTarget) {
    const Events events = Play("drag 0 0 100 50 4\nkey x", 7);
    EXPECT_EQ(events, (Events{"0 press 0,0", "4 release 100,50", "5 x down", "6 x up"}));
    EXPECT_EQ(pointerTrail, (Events{"0,0", "25,12.5", "50,25", "75,37.5", "100,50", "100,50", "100,50"}));
    EXPECT_EQ(heldTrail, (std::vector<bool>{true, true, true, true, false, false, false}));
}

// The position follows the frames passed since the press, not the number of Step calls: three of
// ten frames give 3,0. Frame 25 lies beyond the tenth step, so the pointer stops at the target and
// is released there.
TEST_F(InputScriptPlayerTest, DragDefaultsToTenStepsAndCatchesUpOverSkippedFrames) {
    player.emplace(InputScript::Parse("drag 0 0 10 0", "test.input"), callbacks);
    RunFrame(0, 0.0);
    RunFrame(3, 0.05);
    EXPECT_EQ(pointerTrail.back(), "3,0");
    RunFrame(9, 0.15);
    EXPECT_TRUE(Input::PointerHeld());
    RunFrame(25, 0.4);
    EXPECT_EQ(events, (Events{"0 press 0,0", "25 release 10,0"}));
}

// Five frames give four phases. The last step moves and releases on frame 3, which reads as Ended,
// and by frame 4 the touch is gone.
TEST_F(InputScriptPlayerTest, TouchCodeSeesTheScriptedDrag) {
    player.emplace(InputScript::Parse("drag 0 0 30 0 3", "test.input"), callbacks);
    std::vector<TouchPhase> phases;
    for (long frame = 0; frame < 5; ++frame) {
        RunFrame(frame, frame / 60.0);
        if (Input::TouchCount() > 0) phases.push_back(Input::GetTouch(0).phase);
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Ended}));
}

// The four resolver calls match the four paths in the script, with a drag's start asked for before
// its end. The two-step drag does not look its ends up again as it moves.
TEST_F(InputScriptPlayerTest, PathTargetsGoThroughTheResolver) {
    objects["Canvas/Panel/Button"] = {200, 300};
    objects["Canvas/Play Button"] = {50, 60};
    objects["Canvas/Slot"] = {90, 300};
    const Events events = Play(
        "move Canvas/Panel/Button\n"
        "wait 1\n"
        "click \"Canvas/Play Button\"\n"
        "drag Canvas/Panel/Button Canvas/Slot 2\n",
        7);
    EXPECT_EQ(pointerTrail.at(0), "200,300");
    EXPECT_EQ(events, (Events{"1 press 50,60", "2 release 50,60", "3 press 200,300", "5 release 90,300"}));
    EXPECT_EQ(resolved, (Events{"Canvas/Panel/Button", "Canvas/Play Button", "Canvas/Panel/Button", "Canvas/Slot"}));
    EXPECT_TRUE(errors.empty());
}

// A command whose path is not found is skipped whole and takes no frame, so "key a" still goes
// down on frame 0. The drag's start does resolve, yet no press appears, because both ends are
// needed first.
TEST_F(InputScriptPlayerTest, UnresolvedPathIsReportedAndTheScriptCarriesOn) {
    objects["Canvas/Here"] = {1, 2};
    const Events events = Play(
        "click Canvas/Missing\n"
        "drag Canvas/Here Canvas/Gone\n"
        "press Canvas/Nowhere\n"
        "key a\n",
        4);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("test.input:1: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("Canvas/Missing"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("test.input:2: ", 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("Canvas/Gone"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2].rfind("test.input:3: ", 0), 0u) << errors[2];
    EXPECT_EQ(events, (Events{"0 a down", "1 a up"})) << "skipped commands leave the pointer alone";
    EXPECT_TRUE(player->finished());
}

TEST_F(InputScriptPlayerTest, PathWithoutAResolverIsAnErrorNotACrash) {
    callbacks.resolveTarget = nullptr;
    const Events events = Play("move A/B\nkey a", 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("test.input:1: ", 0), 0u) << errors[0];
    EXPECT_EQ(events, (Events{"0 a down", "1 a up"}));
}

// Steps the clock by hand because Play works out each time afresh as frame / 60 and would not
// build up the rounding error that this test is about.
TEST_F(InputScriptPlayerTest, SecondsFollowTheVirtualClockWithoutDrift) {
    // Sum the step the way a game clock does, so 30 steps land a hair below 0.5.
    player.emplace(InputScript::Parse("wait 0.5s\nkeydown a\nat 2s\nkeydown b\nwait 0.25s\nkeydown c\n"
                                      "wait 10\nwait 0.5s\nkeydown x",
                                      "test.input"),
                   callbacks);
    double clock = 0.0;
    for (long frame = 0; frame < 200; ++frame) {
        RunFrame(frame, clock);
        clock += 1.0 / 60.0;
    }
    // c: 2 s + 0.25 s; x: ten frames after c (frame 145, 2.4166 s), then half a second.
    EXPECT_EQ(events, (Events{"30 a down", "120 b down", "135 c down", "175 x down"}));
}

TEST_F(InputScriptPlayerTest, ScreenshotAndQuitFireOnTheirFrames) {
    std::vector<std::string> calls;
    // Captured by reference and used as the loop variable below, so each callback records the
    // frame being run when it fires.
    long frame = 0;
    callbacks.screenshot = [&](const std::string& file) { calls.push_back(std::to_string(frame) + " shot " + file); };
    callbacks.quit = [&] { calls.push_back(std::to_string(frame) + " quit"); };
    player.emplace(InputScript::Parse("wait 3\nscreenshot menu.png\nwait 2\nquit\nkey a", "test.input"), callbacks);
    for (; frame < 10; ++frame) {
        // Asked before the frame runs: quit fires during frame 5, so the player counts as finished
        // from 6 on, although "key a" was never played.
        EXPECT_EQ(player->finished(), frame > 5) << frame;
        RunFrame(frame, frame / 60.0);
    }
    EXPECT_EQ(calls, (Events{"3 shot menu.png", "5 quit"}));
    EXPECT_TRUE(events.empty()) << "nothing runs after quit";
}

// Both commands take no frames, so two of them can share a frame and fire in script order. The
// upper case PAUSE is accepted as well.
TEST_F(InputScriptPlayerTest, FocusAndPauseChangesFireOnTheirFrames) {
    std::vector<std::string> calls;
    long frame = 0;
    callbacks.focus = [&](bool on) { calls.push_back(std::to_string(frame) + " focus " + (on ? "on" : "off")); };
    callbacks.pause = [&](bool on) { calls.push_back(std::to_string(frame) + " pause " + (on ? "on" : "off")); };
    player.emplace(InputScript::Parse("wait 2\nfocus off\npause on\nwait 3\nPAUSE off\nfocus on", "test.input"),
                   callbacks);
    for (; frame < 8; ++frame) RunFrame(frame, frame / 60.0);
    EXPECT_EQ(calls, (Events{"2 focus off", "2 pause on", "5 pause off", "5 focus on"}));

    // Without an app behind the player the change is reported and the script goes on.
    callbacks.focus = nullptr;
    Play("focus off\nkey a", 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("test.input:1: focus skipped", 0), 0u) << errors[0];
}

// The fixture sets no screenshot callback, so the command is reported and skipped, and "key a"
// still goes down on frame 0.
TEST_F(InputScriptPlayerTest, ScreenshotWithoutAHandlerIsReported) {
    Play("screenshot x.png\nkey a", 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("test.input:1: ", 0), 0u) << errors[0];
    EXPECT_EQ(events, (Events{"0 a down", "1 a up"}));
}

// Play stops after frame 0, where the script is still waiting and the accelerometer reads its
// resting value. Frame 1 then continues the same player.
TEST_F(InputScriptPlayerTest, TiltSetsTheAccelerometer) {
    Play("wait 1\ntilt 0.5 -0.5 0.25", 1);
    EXPECT_EQ(Input::acceleration(), (Acceleration{0, -1, 0}));
    RunFrame(1, 1 / 60.0);
    EXPECT_EQ(Input::acceleration(), (Acceleration{0.5f, -0.5f, 0.25f}));
}

}  // namespace
