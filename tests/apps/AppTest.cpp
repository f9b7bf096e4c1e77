// The program end to end: the real binary, the real content folder, headless.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Stays -1 when the game could not be started or was ended by a signal, so it matches none of
    // the statuses the tests expect.
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Makes one shell word of a string. A quote inside closes the quoting, is added escaped, and opens
// it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the game binary with the given arguments, after `envPrefix` (an `env`
// command line) when given; the test's own fixed strings make up the command line.
RunResult RunGame(const std::string& args, const std::string& envPrefix = "") {
    // The arguments go to the shell as they are, so callers must quote paths themselves; one test
    // relies on this to have the shell run printf.
    std::string cmd = (envPrefix.empty() ? "" : envPrefix + " ") + Quote(BEATSTAGE_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // Called only once the output has been read to its end: the game could otherwise block on a
    // full pipe or fail writing to a closed one.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A missing file gives an empty string, not an error, so callers that compare contents must check
// the size as well.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel out of each other's
        // folders.
        _dir = fs::temp_directory_path() / ("beatstage-app-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an aborted run may already exist under this
        // name.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(AppTest, ScriptedHeadlessRunWritesIdenticalScreenshotsEachTime) {
    fs::path script = _dir / "session.input";
    std::ofstream(script) << "wait 1s\n"
                             "drag Player 900 250 20\n"
                             "key space\n"
                             "wait 3\n"
                             "screenshot shot.png\n";
    std::string common = "--headless --frames 200 --seed 3 --script " + Quote(script.string());
    // Each run gets its own data folder, so nothing the first one saves can influence the second;
    // seed, script and frame count are the same.
    RunResult a = RunGame(common + " --data-dir " + Quote((_dir / "a").string()));
    RunResult b = RunGame(common + " --data-dir " + Quote((_dir / "b").string()));
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    for (const char* file : {"shot.png", "screenshot0.png"}) {
        std::string first = ReadFile(_dir / "a" / file);
        // Two missing files would both read as empty and compare equal, so the size is checked
        // first.
        ASSERT_GT(first.size(), 1000u) << file;
        EXPECT_EQ(first, ReadFile(_dir / "b" / file)) << file << " differs between two runs";
    }
}

TEST_F(AppTest, CommandLineErrorsAndHelp) {
    // In this table status 2 goes with arguments that are rejected, and 1 with a scene or script
    // that cannot be used once the arguments were accepted.
    struct Case {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"--help", 0, "--headless"},
        {"--version", 0, EXPECTED_VERSION_LINE "\n"},
        {"--frames", 2, "--frames needs a value"},
        {"--frames many", 2, "not a valid number"},
        {"--bogus", 2, "unknown argument '--bogus'"},
        {"--real-clock --fixed-step 0.1", 2, "exclude each other"},
        {"--headless --real-clock --frames 5 --report-frames", 0, "frames 5 worst_frame_ms="},
        {"--headless --frames 1 --scene Nowhere", 1, "'Nowhere' is not in the build list"},
        {"--headless --frames 1 --script /nonexistent/x.input", 1, "/nonexistent/x.input"},
    };
    for (const Case& c : cases) {
        // The data folder comes before the case's own arguments, so that a bare --frames is last
        // on the line and really lacks its value.
        RunResult r = RunGame("--data-dir " + Quote(_dir.string()) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    // The data-sharing answer given from outside is yes or no, nothing in between.
    RunResult sharing = RunGame("--data-dir " + Quote(_dir.string()) + " --headless --frames 1",
                                "env BEATSTAGE_DATA_SHARING=maybe");
    EXPECT_EQ(sharing.status, 2) << sharing.output;
    EXPECT_NE(sharing.output.find("BEATSTAGE_DATA_SHARING: expected yes or no, got 'maybe'"), std::string::npos)
        << sharing.output;
}

// Errors quote what they were given; an escape sequence in it must reach the
// terminal as text, not as a command.
TEST_F(AppTest, ControlBytesInArgumentAndScriptErrorsAreEscaped) {
    // The shell's printf turns the octal escapes into real ESC and BEL bytes, and the double
    // quotes keep the result one argument.
    RunResult bad = RunGame("--data-dir " + Quote(_dir.string()) + " --frames \"$(printf '1\\033]0;t\\007')\"");
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("'1\\x1b]0;t\\x07' is not a valid number"), std::string::npos) << bad.output;
    // Finding the escaped text is not enough: a raw ESC byte anywhere else in the output would
    // still reach the terminal.
    EXPECT_EQ(bad.output.find('\x1b'), std::string::npos);

    const fs::path script = _dir / "bad.input";
    // The ESC sits in the middle of a command word on the second line, which is why the expected
    // message has :2: and the whole word in escaped form.
    std::ofstream(script) << "wait 1\nwa\x1b[2Jit 3\n";
    RunResult run = RunGame("--headless --frames 2 --data-dir " + Quote(_dir.string()) + " --script " +
                            Quote(script.string()));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(":2: unknown command 'wa\\x1b[2Jit'"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

TEST_F(AppTest, MalformedSceneNamesTheFileAndPlaceAndExitsNonZero) {
    fs::path content = _dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "build.json") << R"({"scenes": ["Broken", "Typo"]})";
    // The comma before the closing brace is on the third line of the file, and the error must
    // point there.
    std::ofstream(content / "scenes" / "Broken.json") << "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n";
    // This one is valid JSON; only the field name is unknown to the component, so it tests the
    // loading of fields and not the parser.
    std::ofstream(content / "scenes" / "Typo.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Engine.ColorRect", "fields": {"colour": [1,0,0,1]}}]}]})";

    // No scene is named, so the run is expected to open Broken, the first in the build list; the
    // second run must ask for Typo.
    RunResult syntax = RunGame("--headless --frames 1 --content " + Quote(content.string()) + " --data-dir " +
                           Quote(_dir.string()));
    EXPECT_EQ(syntax.status, 1) << syntax.output;
    EXPECT_NE(syntax.output.find("Broken.json:3"), std::string::npos) << syntax.output;

    RunResult field = RunGame("--headless --frames 1 --scene Typo --content " + Quote(content.string()) +
                          " --data-dir " + Quote(_dir.string()));
    EXPECT_EQ(field.status, 1) << field.output;
    EXPECT_NE(field.output.find("Typo.json"), std::string::npos) << field.output;
    EXPECT_NE(field.output.find("colour"), std::string::npos) << field.output;
}

// The engine knows no app: the binary hands it its identity, which names the
// default data folder.
TEST_F(AppTest, WithoutADataDirTheDataFolderIsNamedAfterTheApp) {
    // Both variables are removed because a value inherited from the tester's environment could
    // move the folder away from the HOME given here.
    RunResult r = RunGame("--headless --frames 3",
                          "env -u BEATSTAGE_DATA_DIR -u XDG_DATA_HOME HOME=" + Quote(_dir.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(_dir / ".local" / "share" / EXPECTED_APP_ID / "settings.json")) << r.output;
}

TEST_F(AppTest, QuitRunsSavesSoStoredSettingsExistAfterARun) {
    RunResult r = RunGame("--headless --frames 3 --data-dir " + Quote(_dir.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    // SetUp made the folder empty, so the file can only come from this run.
    EXPECT_TRUE(fs::exists(_dir / "settings.json"));
}

}  // namespace
