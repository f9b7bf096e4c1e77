/*
 * Keeps a list of pending call URLs in a small JSON file and reads it back. Saving formats the
 * whole list and replaces the file atomically. Loading goes through size check, read, parse and
 * address filter in that order. A file that fails one of the first three is moved aside with a
 * warning and the caller gets an empty list, so an empty result may also mean a damaged file.
 */
#include "sdk/server/KorvelLogQueueFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"

namespace Korvel {

namespace {

using Json = nlohmann::json;

constexpr const char* CALLS = "calls";

// rfind with position 0 can match only at the start, so it acts as a prefix test. It is
// case-sensitive.
bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// A failed move changes only the wording of the warning; loading goes on with an empty queue
// either way.
void KeepAside(const std::string& path, const std::string& problem) {
    std::string error;
    const bool kept = Engine::SetAsideDamaged(path, &error);
    Engine::Log::Warning("KorvelLog: pending calls in " + path + " are unreadable (" + problem + "); " +
                         (kept ? "kept as " + path + ".damaged" : "the file could not be moved aside: " + error) +
                         ", starting with an empty queue");
}

}  // namespace

std::string KorvelLogQueueFile::DefaultPath() { return Engine::DataFolder::Resolve(FILE_NAME); }

// All or nothing: {"calls": ["a", 3]} fails with "calls[1] is not a string" and "a" is not
// returned. The error pointer may be null.
std::optional<std::vector<std::string>> KorvelLogQueueFile::Parse(std::string_view text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::vector<std::string>> {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions turned off, bad text comes back as a discarded value, tested next.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("expected a JSON object");
    const auto calls = j.find(CALLS);
    if (calls == j.end() || !calls->is_array()) return fail("expected \"calls\" to be a list");
    std::vector<std::string> urls;
    urls.reserve(calls->size());
    for (size_t i = 0; i < calls->size(); ++i) {
        const Json& call = (*calls)[i];
        if (!call.is_string()) return fail("calls[" + std::to_string(i) + "] is not a string");
        urls.push_back(call.get<std::string>());
    }
    return urls;
}

std::string KorvelLogQueueFile::Format(const std::vector<std::string>& urls) {
    Json j = Json::object();
    j[CALLS] = urls;
    // URLs are built escaped, but one loaded from an older file might not be
    // valid UTF-8; it is written replaced rather than failing the whole save.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::vector<std::string> KorvelLogQueueFile::Load(const std::string& path) {
    std::error_code ec;
    // A missing file is the normal empty case and gets no warning. The error_code overload returns
    // false on failure instead of throwing, so that case ends here too.
    if (!std::filesystem::exists(path, ec)) return {};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        KeepAside(path, ec.message());
        return {};
    }
    // Checked before the read, so an oversized file is not pulled into memory.
    if (size > MAX_FILE_BYTES) {
        KeepAside(path, std::to_string(size) + " bytes, more than the " + std::to_string(MAX_FILE_BYTES) + " allowed");
        return {};
    }
    const std::optional<std::string> text = Engine::ReadWholeFile(path);
    if (!text) {
        KeepAside(path, "it cannot be read");
        return {};
    }
    std::string problem;
    std::optional<std::vector<std::string>> urls = Parse(*text, &problem);
    if (!urls) {
        KeepAside(path, problem);
        return {};
    }
    const size_t before = urls->size();
    // Unlike a wrong kind in Parse, a string that is no web address costs only itself; the others
    // keep their order.
    std::erase_if(*urls, [](const std::string& url) { return !IsWebAddress(url); });
    if (urls->size() != before)
        Engine::Log::Warning("KorvelLog: " + std::to_string(before - urls->size()) + " pending calls in " + path +
                             " are not web addresses and were left out");
    // Moves the vector out of the optional, which a plain return of *urls would copy.
    return std::move(*urls);
}

bool KorvelLogQueueFile::Save(const std::string& path, const std::vector<std::string>& urls) {
    std::string error;
    if (Engine::WriteFileAtomically(path, Format(urls), &error)) return true;
    Engine::Log::Error("KorvelLog: cannot store the pending calls in " + path + ": " + error);
    return false;
}

}  // namespace Korvel
