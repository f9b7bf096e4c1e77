// Reference log service for the SDK's HTTP log client: answers session starts
// (optionally with a redirect), log calls and property reads and writes, writes
// every request it receives as one JSON line, and fails on request so tests
// can script faults. Loopback only unless told otherwise.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int DEFAULT_PORT = 8700;
constexpr int DEFAULT_DELAY_MS = 3000;
// Upper limit for both --delay-ms and the delay_ms control; 600000 ms is ten minutes.
constexpr int MAX_DELAY_MS = 600000;

// The text spells out 8700 and 3000 itself, so a change to DEFAULT_PORT or DEFAULT_DELAY_MS has to
// be repeated here.
const char* const USAGE =
    "Usage: log_server [--port N] [--host ADDRESS] [--out FILE.jsonl] [--redirect URL]\n"
    "                  [--fail MODE] [--fail-count N] [--fail-ops OPS] [--delay-ms N]\n"
    "\n"
    "Reference HTTP log service. Every request is written as a JSON line (time, op,\n"
    "path, query parameters in order, decoded values, fault) to FILE, or to stdout.\n"
    "Prints \"listening on http://HOST:PORT\" once it accepts requests.\n"
    "\n"
    "  --port N         port to listen on (default 8700; 0 picks a free one)\n"
    "  --host ADDRESS   address to bind (default 127.0.0.1, loopback only)\n"
    "  --out FILE       append the request lines to FILE instead of stdout\n"
    "  --redirect URL   session starts under the root path answer with a redirect to\n"
    "                   URL; starts under any other path prefix (e.g. /v2) answer OK,\n"
    "                   so --redirect http://127.0.0.1:PORT/v2 works on one server\n"
    "  --fail MODE      fail requests: none, close (alias refuse: the connection is\n"
    "                   dropped without an answer), 5xx (HTTP 503), delay (answer\n"
    "                   after --delay-ms), garbage (HTTP 200 with a body that is not JSON),\n"
    "                   huge (HTTP 200 with a 100 MiB body of spaces, no length announced)\n"
    "  --fail-count N   fail only the next N requests (default: all)\n"
    "  --fail-ops OPS   comma-separated operations to fail: session_start, log, set,\n"
    "                   get (default: all)\n"
    "  --delay-ms N     delay of the delay mode in milliseconds (default 3000)\n"
    "  --help           this text\n"
    "\n"
    "Protocol (GET; answers are JSON objects with \"status\" and \"message\"):\n"
    "  {prefix}/session_start/{token}/{clientId}?version=_iN&platform=_iN\n"
    "        -> {\"status\":0,\"sessionId\":...} or {\"status\":1,\"baseUrl\":...}\n"
    "  {prefix}/log/{token}/{clientId}/{event}?k=v&...   -> {\"status\":0}\n"
    "  {prefix}/set/{token}/{clientId}?k=v&...           -> {\"status\":0} (kept in memory)\n"
    "  {prefix}/get/{token}/{clientId}?keys=_Sk1;k2      -> {\"status\":0,\"clientData\":{...}}\n"
    "Control at run time (not recorded):\n"
    "  /_control?fail=MODE&count=N&ops=OPS&delay_ms=N   set the fault (fail=none clears)\n"
    "  /_control?redirect=URL                          set the redirect (empty clears)\n"
    "  /_control                                       show the current settings\n";

// A new mode also needs its word in ParseFaultMode and FaultName, a case in LogService::Handle,
// and a mention in USAGE and in the --fail error text.
enum class FaultMode { None, Close, ServerError, Delay, Garbage, Huge };

// The body of the huge mode: far more than any answer may be, sent without an
// announced length so a client only finds out by counting.
constexpr size_t HUGE_BODY_BYTES = size_t{100} << 20;

// Unknown text gives nullopt, which both callers turn into an error message. The aliases are
// folded here, so "refuse" is later recorded and reported as "close", and "503" as "5xx".
std::optional<FaultMode> ParseFaultMode(std::string_view text) {
    if (text == "none") return FaultMode::None;
    if (text == "close" || text == "refuse") return FaultMode::Close;
    if (text == "5xx" || text == "503") return FaultMode::ServerError;
    if (text == "delay") return FaultMode::Delay;
    if (text == "garbage") return FaultMode::Garbage;
    if (text == "huge") return FaultMode::Huge;
    return std::nullopt;
}

const char* FaultName(FaultMode mode) {
    switch (mode) {
        case FaultMode::None: return "none";
        case FaultMode::Close: return "close";
        case FaultMode::ServerError: return "5xx";
        case FaultMode::Delay: return "delay";
        case FaultMode::Garbage: return "garbage";
        case FaultMode::Huge: return "huge";
    }
    return "none";
}

// These words must equal the ones RouteOf puts into Route::op, since TakeFault compares the two.
// "unknown" is left out, so a fault cannot be aimed at unrecognised paths alone, though a fault
// without an ops list hits them too.
const std::set<std::string>& KnownOps() {
    static const std::set<std::string> ops = {"session_start", "log", "set", "get"};
    return ops;
}

// The whole text has to be one number within min and max, both included. from_chars stops at the
// first foreign character, so for "12x" the end pointer falls short of the text's end and the
// result is nullopt; overflow is caught through the error code.
std::optional<long> ParseNumber(std::string_view text, long min, long max) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// An empty set means every operation, which is what "all" alone or an empty text gives. Empty
// items are skipped, so "log,,set" gives {log, set}, while one unknown name rejects the whole
// list.
std::optional<std::set<std::string>> ParseOps(std::string_view text) {
    std::set<std::string> ops;
    size_t start = 0;
    // The test is <= because after a trailing comma start equals the size; substr then yields an
    // empty item and the loop ends at the missing comma.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string op(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (op == "all") ops.clear();
        else if (!op.empty() && KnownOps().count(op) == 0) return std::nullopt;
        else if (!op.empty()) ops.insert(op);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return ops;
}

// Form-style decoding: "+" is a space, "%xx" a byte; a stray "%" stays.
std::string FormUnescape(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // "%2B" becomes 2 * 16 + 11 = 43, a plus sign. Skipping both digits keeps the loop
            // from reading them again, and since only input characters are tested, the decoded
            // plus is not turned into a space.
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns at least one part, and empty parts are kept: "a;;b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts are views into the given text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The typed value encoding of the log protocol, read back into JSON.
Json DecodeValue(std::string_view raw) {
    // Accepts the text only if the parser consumed all of it. The string copy gives the C
    // functions the terminator a string_view lacks, and errno is cleared first because strtoll
    // signals overflow through it and a stale value would look like a failure.
    auto number = [](std::string_view text, bool integer) -> std::optional<Json> {
        const std::string s(text);
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        if (integer) {
            errno = 0;
            const long long v = std::strtoll(s.c_str(), &end, 10);
            if (errno != 0 || *end != '\0') return std::nullopt;
            return Json(v);
        }
        // JSON has no literals for these three, so they are kept as strings.
        if (s == "NaN" || s == "Infinity" || s == "-Infinity") return Json(s);
        const double v = std::strtod(s.c_str(), &end);
        if (*end != '\0') return std::nullopt;
        return Json(v);
    };
    auto boolean = [](std::string_view text) -> std::optional<Json> {
        if (text == "True") return Json(true);
        if (text == "False") return Json(false);
        return std::nullopt;
    };
    // The character after "_" picks the type: a small letter for one value, a capital for a list
    // split at ";". So "_i42" becomes 42 and "_I1;2" becomes [1,2]. Whatever does not parse falls
    // through to the last line and is kept as plain text, prefix included: "_i4x" becomes the
    // string "_i4x".
    if (raw.size() >= 2 && raw[0] == '_') {
        const char kind = raw[1];
        const std::string_view rest = raw.substr(2);
        std::optional<Json> scalar;
        switch (kind) {
            case 'i':
            case 'l': scalar = number(rest, true); break;
            case 'f':
            case 'd': scalar = number(rest, false); break;
            case 'b': scalar = boolean(rest); break;
            default: break;
        }
        if (scalar) return *scalar;
        if (kind == 'I' || kind == 'L' || kind == 'F' || kind == 'D' || kind == 'B' || kind == 'S') {
            Json array = Json::array();
            bool ok = true;
            // Split would return one empty element for an empty text; this test makes "_S" an
            // empty array instead of [""].
            if (!rest.empty()) {
                for (std::string_view element : Split(rest, ';')) {
                    std::optional<Json> v;
                    // Elements are unescaped after the split, so a "%3B" inside one becomes a
                    // semicolon in the string and does not cut it in two.
                    if (kind == 'S') v = Json(FormUnescape(element));
                    else if (kind == 'B') v = boolean(element);
                    else v = number(element, kind == 'I' || kind == 'L');
                    // One bad element spoils the whole list: "_I1;x" ends up as the string
                    // "_I1;x", not as a shortened array.
                    if (!v) {
                        ok = false;
                        break;
                    }
                    array.push_back(*v);
                }
            }
            if (ok) return array;
        }
    }
    return Json(FormUnescape(raw));
}

std::string NowText() {
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading; two readings could straddle a
    // second and give a time that never was.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

// Indent -1 keeps the JSON on one line, as the one-record-per-line output needs. Percent-decoding
// can produce bytes that are not UTF-8; the replace handler swaps them for a replacement character
// where the default would throw.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Filled from the command line and later changed through /_control. While mode is None the other
// fields have no effect.
struct Fault {
    FaultMode mode = FaultMode::None;
    long remaining = -1;  // requests still to fail; -1: all
    std::set<std::string> ops;  // empty: every operation
    long delayMs = DEFAULT_DELAY_MS;
};

struct Options {
    std::string host = "127.0.0.1";
    int port = DEFAULT_PORT;
    std::string out;
    std::string redirect;
    Fault fault;
};

// Handle runs on the server's threads, possibly several at once. It splits the raw target, lets
// RouteOf find the operation, takes a fault, writes the record and then either plays the fault or
// calls Answer. The helpers that touch shared state lock _mutex themselves, and a std::mutex is
// not recursive, so they must not be called with it held.
class LogService {
public:
    LogService(Options options, std::FILE* out) : _fault(options.fault), _redirect(options.redirect), _out(out) {}

    void Handle(const httplib::Request& req, httplib::Response& res) {
        // Works from the raw target rather than the parsed parameters, because the record needs
        // their order, their repeats and their undecoded values.
        const std::string_view target = req.target;
        const size_t question = target.find('?');
        const std::string_view rawPath = target.substr(0, question);
        const std::string_view rawQuery = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
        std::vector<std::pair<std::string, std::string>> query;  // key, raw value
        if (!rawQuery.empty()) {
            for (std::string_view pair : Split(rawQuery, '&')) {
                // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c", and a bare
                // "k" gives an empty value. The value stays raw because DecodeValue has to see the
                // separators before anything is unescaped.
                const size_t eq = pair.find('=');
                query.emplace_back(FormUnescape(pair.substr(0, eq)),
                                   std::string(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1)));
            }
        }

        // Handled before TakeFault and Write, so control calls neither use up a counted fault nor
        // appear in the log, and they still work while every request is set to fail.
        if (rawPath == "/_control") {
            Control(query, res);
            return;
        }

        Route route = RouteOf(rawPath);
        // Must be called once per request, as it counts down. It comes before the record so that
        // the record can name the fault.
        const FaultMode fault = TakeFault(route.op);

        Json record;
        record["time"] = NowText();
        record["op"] = route.op;
        record["path"] = std::string(rawPath);
        record["rawQuery"] = std::string(rawQuery);
        Json pairs = Json::array();
        Json values = Json::object();
        // A repeated key stays visible in the pairs, but the later value replaces the earlier one
        // in values: "k=_i1&k=_i2" records two pairs and {"k":2}.
        for (const auto& [key, raw] : query) {
            pairs.push_back(Json::array({key, FormUnescape(raw)}));
            values[key] = DecodeValue(raw);
        }
        record["query"] = std::move(pairs);
        record["values"] = values;
        if (!route.prefix.empty()) record["prefix"] = route.prefix;
        if (!route.token.empty()) record["token"] = route.token;
        if (!route.clientId.empty()) record["clientId"] = route.clientId;
        if (!route.event.empty()) record["event"] = route.event;
        if (fault != FaultMode::None) record["fault"] = FaultName(fault);
        // Written before the fault is played, so dropped and delayed requests are on record too,
        // at the time they arrived.
        Write(record);

        switch (fault) {
            case FaultMode::Close:
                // Headers promise a body that never comes, so the client sees the
                // connection drop mid-answer.
                res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            case FaultMode::ServerError:
                res.status = 503;
                res.set_content(R"({"status":503,"message":"service unavailable"})", "application/json");
                return;
            case FaultMode::Garbage:
                res.status = 200;
                // Status and content type look like a good answer; the client finds out only when
                // it parses the body.
                res.set_content("<html>not the answer you expected", "application/json");
                return;
            case FaultMode::Huge:
                res.status = 200;
                // The server calls this provider again and again until done() is called. The
                // counter lives in the mutable lambda, so each response tracks its own progress:
                // 100 MiB in 64 KiB blocks takes 1600 calls. A failed write returns false and ends
                // the response early.
                res.set_chunked_content_provider("application/json", [sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                    static const std::string block(64 * 1024, ' ');
                    const size_t n = std::min(block.size(), HUGE_BODY_BYTES - sent);
                    if (n > 0 && !sink.write(block.data(), n)) return false;
                    sent += n;
                    if (sent >= HUGE_BODY_BYTES) sink.done();
                    return true;
                });
                return;
            case FaultMode::Delay:
                // Sleeps on the request's own thread with no lock held, so other requests go on.
                // Using up the count resets the mode but not delayMs, so the last counted request
                // still waits the full time. Afterwards the normal answer follows.
                std::this_thread::sleep_for(std::chrono::milliseconds(CurrentDelayMs()));
                break;
            case FaultMode::None: break;
        }
        Answer(route, values, res);
    }

private:
    // An op left at "unknown" becomes a 404 in Answer; fields left empty are omitted from the
    // record.
    struct Route {
        std::string op = "unknown";
        std::string prefix, token, clientId, event;
    };

    static Route RouteOf(std::string_view rawPath) {
        Route route;
        // Without the leading slash "/v2/log/T/C/E" has five segments. Matching counts from the
        // end, so "log" is found at n - 4 = 1 and the prefix is "/v2". Splitting comes before
        // unescaping, which lets a token contain an escaped slash.
        std::vector<std::string_view> segments = Split(rawPath.substr(rawPath.empty() || rawPath[0] != '/' ? 0 : 1), '/');
        const size_t n = segments.size();
        auto prefixOf = [&](size_t count) {
            std::string prefix;
            for (size_t i = 0; i < count; ++i) {
                prefix += '/';
                prefix += FormUnescape(segments[i]);
            }
            return prefix;
        };
        // The longer log form has to be tried first: in "/log/set/C/E" the token is "set", and the
        // three-segment test below would take the path for a set call with prefix "/log".
        if (n >= 4 && segments[n - 4] == "log") {
            route.op = "log";
            route.prefix = prefixOf(n - 4);
            route.token = FormUnescape(segments[n - 3]);
            route.clientId = FormUnescape(segments[n - 2]);
            route.event = FormUnescape(segments[n - 1]);
        } else if (n >= 3 && (segments[n - 3] == "session_start" || segments[n - 3] == "set" || segments[n - 3] == "get")) {
            route.op = std::string(segments[n - 3]);
            route.prefix = prefixOf(n - 3);
            route.token = FormUnescape(segments[n - 2]);
            route.clientId = FormUnescape(segments[n - 1]);
        }
        return route;
    }

    void Answer(const Route& route, const Json& values, httplib::Response& res) {
        Json answer;
        if (route.op == "session_start") {
            const std::string redirect = CurrentRedirect();
            // Only starts without a prefix are redirected; otherwise a redirect to /v2 on this
            // same server would be answered with another redirect, without end.
            if (!redirect.empty() && route.prefix.empty()) {
                answer = {{"status", 1}, {"message", "redirect"}, {"baseUrl", redirect}};
            } else {
                answer = {{"status", 0}, {"message", "ok"}, {"sessionId", NewSessionId()}};
            }
        } else if (route.op == "log") {
            answer = {{"status", 0}, {"message", "ok"}};
        } else if (route.op == "set") {
            std::lock_guard lock(_mutex);
            // The first set for a client creates a null entry, which is turned into an object.
            // Values are then merged key by key: new ones overwrite, and keys not mentioned stay.
            Json& stored = _properties[route.token + "/" + route.clientId];
            if (!stored.is_object()) stored = Json::object();
            for (const auto& [key, value] : values.items()) stored[key] = value;
            answer = {{"status", 0}, {"message", "ok"}};
        } else if (route.op == "get") {
            Json clientData = Json::object();
            // keys has to decode to an array, as "_Sk1;k2" does; a plain "k1" decodes to a string
            // and gets status 2, still with HTTP 200. Keys that were not stored are left out, so
            // an unknown client gets an empty clientData with status 0.
            if (values.contains("keys") && values["keys"].is_array()) {
                std::lock_guard lock(_mutex);
                const auto found = _properties.find(route.token + "/" + route.clientId);
                for (const auto& key : values["keys"]) {
                    if (!key.is_string() || found == _properties.end()) continue;
                    if (found->second.contains(key.get<std::string>())) clientData[key.get<std::string>()] = found->second[key.get<std::string>()];
                }
                answer = {{"status", 0}, {"message", "ok"}, {"clientData", clientData}};
            } else {
                answer = {{"status", 2}, {"message", "keys missing"}};
            }
        } else {
            res.status = 404;
            answer = {{"status", 404}, {"message", "unknown operation"}};
        }
        res.set_content(Dump(answer), "application/json");
    }

    void Control(const std::vector<std::pair<std::string, std::string>>& query, httplib::Response& res) {
        std::string problem;
        {
            std::lock_guard lock(_mutex);
            // The fault is edited as a copy and stored only if no parameter was rejected, so a bad
            // call cannot leave it half changed. Fields not given keep their values: an earlier
            // ops list goes on limiting a new fail mode.
            Fault next = _fault;
            bool faultGiven = false;
            for (const auto& [key, raw] : query) {
                const std::string value = FormUnescape(raw);
                if (key == "fail") {
                    const auto mode = ParseFaultMode(value);
                    if (!mode) problem = "unknown fail mode \"" + value + "\"";
                    else next.mode = *mode;
                    faultGiven = true;
                } else if (key == "count") {
                    const auto count = ParseNumber(value, -1, 1000000000);
                    if (!count) problem = "count must be a number from -1 up";
                    else next.remaining = *count;
                } else if (key == "ops") {
                    const auto ops = ParseOps(value);
                    if (!ops) problem = "ops must name session_start, log, set or get";
                    else next.ops = *ops;
                } else if (key == "delay_ms") {
                    const auto delay = ParseNumber(value, 0, MAX_DELAY_MS);
                    if (!delay) problem = "delay_ms must be a number from 0 to " + std::to_string(MAX_DELAY_MS);
                    else next.delayMs = *delay;
                } else if (key == "redirect") {
                    if (!value.empty() && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
                        problem = "redirect must be an http:// or https:// URL";
                    else if (problem.empty()) _redirect = value;
                } else {
                    problem = "unknown control \"" + key + "\"";
                }
            }
            if (problem.empty()) {
                // A new fault without a count fails every request until cleared.
                if (faultGiven && std::none_of(query.begin(), query.end(), [](const auto& q) { return q.first == "count"; }))
                    next.remaining = -1;
                // Drops a leftover count, so a count sent while no fault is set does not linger in
                // the reported state.
                if (next.mode == FaultMode::None) next.remaining = -1;
                _fault = next;
            }
        }
        // ControlState locks _mutex again, so the block above has to end first; calling it inside
        // would deadlock.
        Json state = ControlState();
        if (!problem.empty()) {
            res.status = 400;
            state["status"] = 400;
            state["message"] = problem;
        }
        res.set_content(Dump(state), "application/json");
    }

    // Reports the state now in force, also after a rejected call, where Control replaces status
    // and message. An empty ops array stands for every operation.
    Json ControlState() {
        std::lock_guard lock(_mutex);
        Json ops = Json::array();
        for (const auto& op : _fault.ops) ops.push_back(op);
        return {{"status", 0},           {"message", "ok"},
                {"fail", FaultName(_fault.mode)}, {"count", _fault.remaining},
                {"ops", ops},            {"delay_ms", _fault.delayMs},
                {"redirect", _redirect}};
    }

    // Picks the fault for one request and counts it, under one lock so that parallel requests
    // cannot take more than the count. With count 2 the first match lowers it to 1; the second
    // reaches 0, clears the mode and still returns the saved copy; the third gets None. Operations
    // outside ops do not count, and -1 is never lowered.
    FaultMode TakeFault(const std::string& op) {
        std::lock_guard lock(_mutex);
        if (_fault.mode == FaultMode::None || _fault.remaining == 0) return FaultMode::None;
        if (!_fault.ops.empty() && _fault.ops.count(op) == 0) return FaultMode::None;
        const FaultMode mode = _fault.mode;
        if (_fault.remaining > 0 && --_fault.remaining == 0) {
            _fault.mode = FaultMode::None;
            _fault.remaining = -1;
        }
        return mode;
    }

    long CurrentDelayMs() {
        std::lock_guard lock(_mutex);
        return _fault.delayMs;
    }

    std::string CurrentRedirect() {
        std::lock_guard lock(_mutex);
        return _redirect;
    }

    // The lock is needed because every draw changes the generator's state. The generator yields
    // 32-bit values, a range 16 divides evenly, so all hex digits are equally likely.
    std::string NewSessionId() {
        std::lock_guard lock(_mutex);
        static constexpr char HEX[] = "0123456789abcdef";
        std::string id;
        for (int i = 0; i < 16; ++i) id += HEX[_random() % 16];
        return id;
    }

    // The line is built before locking and written in one call under the lock, so lines from
    // parallel requests do not mix. The flush lets a test read the line while the server is still
    // running.
    void Write(const Json& record) {
        const std::string line = Dump(record) + "\n";
        std::lock_guard lock(_outMutex);
        std::fwrite(line.data(), 1, line.size(), _out);
        std::fflush(_out);
    }

    // Guards _fault, _redirect, _properties and _random. Output has its own mutex, so a slow write
    // does not hold up requests that only need this state.
    std::mutex _mutex;
    Fault _fault;
    std::string _redirect;
    // Keyed by "token/clientId". The path prefix is not part of the key, so a value set under /v2
    // can be read under the root path.
    std::map<std::string, Json> _properties;
    std::mt19937 _random{std::random_device{}()};
    std::mutex _outMutex;
    // Not owned: main opens it, and closes it after the server has ended.
    std::FILE* _out;
};

// Returns the options, or an error text; "help" asks for the usage.
std::variant<Options, std::string> ParseArguments(int argc, char** argv) {
    Options options;
    bool countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes effect where it stands: a wrong argument before it is reported instead, and
        // anything after it is not looked at.
        if (arg == "--help" || arg == "-h") return std::string("help");
        // Moves i on to the following argument, so the loop does not read the value as an option.
        // It is taken as it stands, even if it starts with "--".
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--port") {
            if (!value(v)) return std::string("--port needs a number");
            const auto port = ParseNumber(v, 0, 65535);
            if (!port) return "--port: \"" + v + "\" is not a port number (0 to 65535)";
            options.port = static_cast<int>(*port);
        } else if (arg == "--host") {
            if (!value(options.host) || options.host.empty()) return std::string("--host needs an address");
        } else if (arg == "--out") {
            if (!value(options.out) || options.out.empty()) return std::string("--out needs a file name");
        } else if (arg == "--redirect") {
            if (!value(options.redirect)) return std::string("--redirect needs a URL");
            if (options.redirect.rfind("http://", 0) != 0 && options.redirect.rfind("https://", 0) != 0)
                return "--redirect: \"" + options.redirect + "\" is not an http:// or https:// URL";
        } else if (arg == "--fail") {
            if (!value(v)) return std::string("--fail needs a mode");
            const auto mode = ParseFaultMode(v);
            if (!mode) return "--fail: unknown mode \"" + v + "\" (none, close, refuse, 5xx, delay, garbage, huge)";
            options.fault.mode = *mode;
        } else if (arg == "--fail-count") {
            if (!value(v)) return std::string("--fail-count needs a number");
            // The minimum is 1 here, while the count control also takes -1 for all and 0 for none;
            // on the command line, all is meant by leaving the option out.
            const auto count = ParseNumber(v, 1, 1000000000);
            if (!count) return "--fail-count: \"" + v + "\" is not a positive number";
            options.fault.remaining = *count;
            countGiven = true;
        } else if (arg == "--fail-ops") {
            if (!value(v)) return std::string("--fail-ops needs a list");
            const auto ops = ParseOps(v);
            if (!ops) return "--fail-ops: \"" + v + "\" must name session_start, log, set or get";
            options.fault.ops = *ops;
        } else if (arg == "--delay-ms") {
            if (!value(v)) return std::string("--delay-ms needs a number");
            const auto delay = ParseNumber(v, 0, MAX_DELAY_MS);
            if (!delay) return "--delay-ms: \"" + v + "\" is not a number from 0 to " + std::to_string(MAX_DELAY_MS);
            options.fault.delayMs = *delay;
        } else {
            return "unknown argument \"" + std::string(arg) + "\"";
        }
    }
    // Checked after the loop so that --fail and --fail-count may come in either order.
    if (countGiven && options.fault.mode == FaultMode::None)
        return std::string("--fail-count needs --fail");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = ParseArguments(argc, argv);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        if (*error == "help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::fprintf(stderr, "log_server: %s\n(see log_server --help)\n", error->c_str());
        return 2;
    }
    Options options = std::get<Options>(std::move(parsed));

    std::FILE* out = stdout;
    if (!options.out.empty()) {
        out = std::fopen(options.out.c_str(), "a");
        if (out == nullptr) {
            std::fprintf(stderr, "log_server: cannot open \"%s\" for writing: %s\n", options.out.c_str(), std::strerror(errno));
            return 1;
        }
    }

    // Signals go to one waiting thread that stops the server cleanly; the
    // server's own threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since threads copy the mask at creation. sigwait
    // also needs the signals blocked: one that arrives early stays pending until the stopper
    // waits, instead of killing the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer, likely with the huge mode, then causes a failed write
    // rather than ending the process.
    signal(SIGPIPE, SIG_IGN);

    // Declared before the server, so it is destroyed after it; the handler holds a reference to
    // it.
    LogService service(options, out);
    httplib::Server server;
    // Answers are written in two pieces; without this each one waits out a
    // delayed acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000000);
    server.Get(R"(/.*)", [&service](const httplib::Request& req, httplib::Response& res) { service.Handle(req, res); });

    int port = options.port;
    // With port 0 the system picks the port, and the returned number is what the line below
    // announces.
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port < 0) {
            std::fprintf(stderr, "log_server: cannot listen on %s (any port)\n", options.host.c_str());
            return 1;
        }
    } else if (!server.bind_to_port(options.host, port)) {
        std::fprintf(stderr, "log_server: cannot listen on %s:%d (in use, or not an address of this machine)\n",
                     options.host.c_str(), port);
        return 1;
    }

    std::atomic<bool> stopping{false};
    std::thread stopper([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        // Set before stop(), so that main, once listening ends because of it, sees true and sends
        // no second signal.
        stopping = true;
        server.stop();
    });

    const bool ipv6 = options.host.find(':') != std::string::npos;
    std::printf("listening on http://%s%s%s:%d\n", ipv6 ? "[" : "", options.host.c_str(), ipv6 ? "]" : "", port);
    // Into a pipe, stdout is buffered; without the flush a test waiting for this line would hang.
    std::fflush(stdout);

    const bool listened = server.listen_after_bind();
    if (!stopping) {
        // The server ended on its own; wake the stopper so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    // The stopper uses locals of main, and destroying a thread that was not joined would terminate
    // the program.
    stopper.join();
    if (out != stdout) std::fclose(out);
    return listened || stopping ? 0 : 1;
}
