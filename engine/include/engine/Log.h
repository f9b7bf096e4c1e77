#pragma once

#include <functional>
#include <string_view>

namespace Engine {

enum class LogLevel { Debug, Warning, Error };

// Every line goes to stderr as "[level] text" and is appended to log.txt in
// the data folder. Safe to call from any thread.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    // Sinks see each message's level and text (without the "[level] " prefix).
    // They are called one at a time; once RemoveSink returns the sink is no
    // longer called from any thread.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // When off, lines go to stderr and sinks only and log.txt is closed.
    static void SetFileEnabled(bool enabled);
};

}  // namespace Engine
