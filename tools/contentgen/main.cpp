/*
 * Runs the content generators picked on the command line, handing each the same output place and
 * seed. One table pairs part names with functions; its names feed the command line parser and the
 * usage text, and its functions do the work. The exit code is 0 when done or after help, 1 when an
 * exception ends the run and 2 for wrong usage.
 */
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Looks.h"
#include "Settings.h"
#include "SoundGenerator.h"

namespace {

// The parts of the content this program can make, in the order they are made.
const std::vector<std::pair<std::string, std::function<void(const ContentGen::Options&)>>>& Parts() {
    static const std::vector<std::pair<std::string, std::function<void(const ContentGen::Options&)>>> PARTS = {
        {"sounds", [](const ContentGen::Options& o) { ContentGen::WriteSounds(o.out, o.seed); }},
        {"looks", [](const ContentGen::Options& o) { ContentGen::WriteLooks(o.out, o.seed); }},
        {"settings", [](const ContentGen::Options& o) { ContentGen::WriteSettings(o.out, o.seed); }},
    };
    return PARTS;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> known;
    for (const auto& p : Parts()) known.push_back(p.first);
    try {
        const ContentGen::Options options =
            ContentGen::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), known);
        if (options.help) {
            std::fputs(ContentGen::Usage(known).c_str(), stdout);
            return 0;
        }
        // The table is the outer loop, so its order wins over the order asked for: with parts
        // {settings, sounds}, sounds is still made first.
        for (const auto& [name, make] : Parts())
            for (const std::string& wanted : options.parts)
                if (wanted == name) make(options);
        return 0;
    } catch (const ContentGen::UsageError& e) {
        std::fprintf(stderr, "contentgen: %s\n%s", e.what(), ContentGen::Usage(known).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contentgen: %s\n", e.what());
        return 1;
    }
}
