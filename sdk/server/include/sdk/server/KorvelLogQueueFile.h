#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvel {

// The log client's undelivered calls, kept in the data folder so that a run
// that ends while the service is down, slow or answering nonsense hands them to
// the next run instead of losing them. Oldest first; written aside and renamed
// like every stored file.
//
// File: <data folder>/KorvelSdk/pending-log-calls.json
//   {"calls": ["http://127.0.0.1:8700/log/vuzo/<client id>/log_evt?...", ...]}
class KorvelLogQueueFile {
public:
    static constexpr const char* FILE_NAME = "KorvelSdk/pending-log-calls.json";
    // The queue's bound: past either, the oldest calls are dropped.
    static constexpr size_t MAX_ENTRIES = 1000;
    static constexpr size_t MAX_BYTES = 1 << 20;
    // A file this large was not written by the client; it is not read.
    static constexpr size_t MAX_FILE_BYTES = 2 * MAX_BYTES;

    // The file in the data folder as it is resolved now.
    static std::string DefaultPath();

    // The stored calls. A missing file is an empty queue; an unreadable one is
    // logged naming the file, kept aside as "<file>.damaged" (replacing an
    // older one) and read as empty. Entries that are not web addresses are
    // left out with one warning.
    static std::vector<std::string> Load(const std::string& path);
    // Replaces the file; a failure is logged naming the file and returns false.
    static bool Save(const std::string& path, const std::vector<std::string>& urls);

    // The text form, for Load and Save and for checking the reader on its own.
    // Parse gives nullopt (and why, in `error`) for text that is not the form
    // above; it does not check the entries.
    static std::optional<std::vector<std::string>> Parse(std::string_view text, std::string* error = nullptr);
    static std::string Format(const std::vector<std::string>& urls);
};

}  // namespace Korvel
