#pragma once

// Shared by the fuzz harnesses: a private scratch folder per process, and the
// log kept quiet so that millions of rejected inputs do not flood the terminal
// or fill log.txt, while a harness can still see what was logged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/DataFolder.h"
#include "engine/Log.h"

namespace Fuzz {

// A fresh folder under $TMPDIR (or /tmp) that lives as long as the process.
// libFuzzer ends a run with exit(), so the folder is removed by an atexit hook.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/beatstage-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Points the data folder into the scratch folder and keeps log lines off the
// disk. The log still writes to stderr; run the harnesses with
// -close_fd_mask=2 to hide it (scripts/fuzz.sh does).
inline void QuietEngine() {
    Engine::DataFolder::SetOverride((ScratchFolder() / "data").string());
    Engine::Log::SetFileEnabled(false);
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Counts what the log receives while it lives.
class LogWatch {
public:
    explicit LogWatch(std::function<void(Engine::LogLevel, std::string_view)> seen)
        : _id(Engine::Log::AddSink(std::move(seen))) {}
    ~LogWatch() { Engine::Log::RemoveSink(_id); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

private:
    int _id;
};

// A harness's own check failed: the input shows a real fault, so crash loudly
// and let libFuzzer keep the input.
[[noreturn]] inline void Fail(std::string_view why) {
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(why.size()), why.data());
    std::abort();
}

}  // namespace Fuzz
