/*
 * Turns the argument list into Options, or throws UsageError with a message for the user.
 * Arguments are read left to right, and a repeated --out or --seed replaces the earlier value
 * while repeated --only lists add up. Checks that need the whole line come after the loop.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>

namespace ContentGen {

namespace {

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

std::string Usage(const std::vector<std::string>& knownParts) {
    return "usage: contentgen --out DIR [--seed N] [--only PART[,PART...]]\n"
           "  --out DIR    content folder to write into (made if missing)\n"
           "  --seed N     whole number 0 to 2^64-1 the random details come from (default 1)\n"
           "  --only PART  make only these parts (" + Joined(knownParts) + "); default all\n";
}

Options ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& knownParts) {
    Options o;
    std::vector<std::string> only;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop index on to the value, so the loop does not read it again as an option.
        // Call it once per option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--out") {
            const std::string& v = value();
            if (v.empty()) throw UsageError("--out needs a folder");
            o.out = v;
        } else if (a == "--seed") {
            const std::string& v = value();
            const char* end = v.data() + v.size();
            const auto [ptr, ec] = std::from_chars(v.data(), end, o.seed);
            // Parsing must consume the whole text: "12x" stops early, "-1" does not match an
            // unsigned number, and one past the maximum sets an error code.
            if (v.empty() || ec != std::errc() || ptr != end)
                throw UsageError("--seed: '" + v + "' is not a whole number from 0 to 18446744073709551615");
        } else if (a == "--only") {
            const std::string& v = value();
            size_t start = 0;
            // The <= lets a trailing comma yield one last empty part, so "a," is looked up as "a"
            // and "" and the empty name is refused unless it is a known part.
            while (start <= v.size()) {
                const size_t comma = std::min(v.find(',', start), v.size());
                const std::string part = v.substr(start, comma - start);
                if (std::find(knownParts.begin(), knownParts.end(), part) == knownParts.end())
                    throw UsageError("--only: unknown part '" + part + "' (known: " + Joined(knownParts) + ")");
                only.push_back(part);
                start = comma + 1;
            }
        } else {
            throw UsageError("unknown argument '" + a + "'");
        }
    }
    // Help needs no --out, but a bad argument anywhere on the line has already thrown by now.
    if (o.help) return o;
    if (o.out.empty()) throw UsageError("--out DIR is required");
    // Walking the known parts instead of the request keeps their order and drops duplicates.
    for (const std::string& p : knownParts)
        if (only.empty() || std::find(only.begin(), only.end(), p) != only.end()) o.parts.push_back(p);
    return o;
}

}  // namespace ContentGen
