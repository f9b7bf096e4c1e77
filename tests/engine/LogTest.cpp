#include "engine/DataFolder.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Engine::DataFolder;
using Engine::Log;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

struct Captured {
    std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;

    auto Sink() {
        return [this](LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex);
            lines.emplace_back(level, std::string(text));
        };
    }
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        char name[] = "/tmp/logtest-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        _dir = name;
    }
    void TearDown() override {
        Log::SetFileEnabled(false);
        DataFolder::ResetForTests();
        fs::remove_all(_dir);
    }
    fs::path _dir;
};

}  // namespace

TEST_F(LogTest, SinksReceiveLevelAndTextUntilRemoved) {
    Captured a, b;
    int idA = Log::AddSink(a.Sink());
    int idB = Log::AddSink(b.Sink());
    EXPECT_NE(idA, idB);

    Log::Debug("plain");
    Log::Warning("two\nlines");
    Log::Error("");
    Log::RemoveSink(idA);
    Log::Error("only b");
    Log::RemoveSink(idB);
    Log::Error("nobody");

    using Lines = std::vector<std::pair<LogLevel, std::string>>;
    EXPECT_EQ(a.lines, (Lines {{LogLevel::Debug, "plain"}, {LogLevel::Warning, "two\nlines"}, {LogLevel::Error, ""}}));
    EXPECT_EQ(b.lines.size(), 4u);
    EXPECT_EQ(b.lines.back(), std::make_pair(LogLevel::Error, std::string("only b")));
}

TEST_F(LogTest, StderrLinesCarryTheLevel) {
    ::testing::internal::CaptureStderr();
    Log::Debug("d");
    Log::Warning("w");
    Log::Error("e");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[debug] d\n[warning] w\n[error] e\n");
}

// A sink that itself logs, or removes itself, must not deadlock.
TEST_F(LogTest, SinkMayLogAndRemoveItself) {
    Captured seen;
    int seenId = Log::AddSink(seen.Sink());
    int selfId = 0;
    selfId = Log::AddSink([&selfId](LogLevel, std::string_view text) {
        if (text == "outer") {
            Log::Debug("inner");
            Log::RemoveSink(selfId);
        }
    });
    Log::Debug("outer");
    Log::Debug("after");
    Log::RemoveSink(seenId);
    ASSERT_EQ(seen.lines.size(), 3u);
    EXPECT_EQ(seen.lines[0].second, "outer");
    EXPECT_EQ(seen.lines[1].second, "inner");
    EXPECT_EQ(seen.lines[2].second, "after");
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    Captured seen;
    int id = Log::AddSink(seen.Sink());
    DataFolder::SetOverride(_dir.string());
    Log::SetFileEnabled(true);

    const int threads = 4, perThread = 200;
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) Log::Debug("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& w : workers) w.join();
    ::testing::internal::GetCapturedStderr();
    Log::RemoveSink(id);

    EXPECT_EQ(seen.lines.size(), static_cast<size_t>(threads * perThread));
    std::istringstream file(ReadText(_dir / "log.txt"));
    int count = 0;
    for (std::string line; std::getline(file, line); ++count) ASSERT_EQ(line.rfind("[debug] worker ", 0), 0u) << line;
    EXPECT_EQ(count, threads * perThread);
}

TEST_F(LogTest, FileFollowsTheDataFolderAndCanBeTurnedOff) {
    fs::path first = _dir / "first", second = _dir / "second";
    ::testing::internal::CaptureStderr();
    DataFolder::SetOverride(first.string());
    Log::SetFileEnabled(true);
    Log::Warning("one");
    DataFolder::SetOverride(second.string());
    Log::Error("two");
    Log::SetFileEnabled(false);
    Log::Error("three");
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadText(first / "log.txt"), "[warning] one\n");
    EXPECT_EQ(ReadText(second / "log.txt"), "[error] two\n");
}

TEST_F(LogTest, OversizedLogIsSetAsideOnOpen) {
    { std::ofstream(_dir / "log.txt") << std::string(5 * 1024 * 1024, 'x'); }
    ::testing::internal::CaptureStderr();
    DataFolder::SetOverride(_dir.string());
    Log::SetFileEnabled(true);
    Log::Debug("fresh");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(_dir / "log.txt"), "[debug] fresh\n");
    EXPECT_EQ(fs::file_size(_dir / "log.previous.txt"), 5u * 1024 * 1024);
}

// A long session must not grow the log without bound either: past its size
// the log starts afresh, keeping one older file, and every line stays whole
// in one of the two.
TEST_F(LogTest, ALogThatOutgrowsItsSizeWhileRunningStartsAfreshKeepingOneOldFile) {
    const std::string filler(1000, 'x');
    ::testing::internal::CaptureStderr();
    DataFolder::SetOverride(_dir.string());
    Log::SetFileEnabled(true);
    int written = 0;
    // Until log.txt shrinks: the moment it was set aside.
    auto logUntilRotated = [&] {
        uintmax_t last = 0;
        while (written < 20000) {
            Log::Debug("line " + std::to_string(written++) + " " + filler);
            const uintmax_t now = fs::file_size(_dir / "log.txt");
            if (now < last) return;
            last = now;
        }
    };
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find(' ', 13)); };

    logUntilRotated();
    const std::string first = ReadText(_dir / "log.previous.txt");
    EXPECT_EQ(firstLine(first), "[debug] line 0");
    EXPECT_LE(first.size(), 4u * 1024 * 1024);
    EXPECT_GT(first.size(), 4u * 1024 * 1024 - 1100);
    EXPECT_EQ(first.back(), '\n');
    EXPECT_EQ(ReadText(_dir / "log.txt"), "[debug] line " + std::to_string(written - 1) + " " + filler + "\n");

    // The second time round the older file gives way to the newer one.
    const int secondStart = written - 1;
    logUntilRotated();
    EXPECT_EQ(firstLine(ReadText(_dir / "log.previous.txt")), "[debug] line " + std::to_string(secondStart));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(_dir / "log.previous.previous.txt"));
}

TEST_F(LogTest, UnopenableFileFallsBackToStderr) {
    { std::ofstream(_dir / "taken") << "a file where the data folder should be"; }
    Captured seen;
    int id = Log::AddSink(seen.Sink());
    ::testing::internal::CaptureStderr();
    DataFolder::SetOverride((_dir / "taken").string());
    Log::SetFileEnabled(true);
    Log::Error("still here");
    std::string err = ::testing::internal::GetCapturedStderr();
    Log::RemoveSink(id);
    EXPECT_NE(err.find("[error] still here\n"), std::string::npos);
    ASSERT_FALSE(seen.lines.empty());
    EXPECT_EQ(seen.lines.back().second, "still here");
}
