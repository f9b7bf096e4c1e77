// Command-line arguments: one argument per line of the input. Every bad
// argument must come back as a UsageError; anything else escaping is a fault.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = Fuzz::AsText(data, size);
    std::vector<std::string> args;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    try {
        Engine::RunOptions options = Engine::ParseCommandLine(args);
        if (options.fixedStep < 0 || options.fixedStep > 1) Fuzz::Fail("fixed step outside (0, 1] accepted");
        if (options.width < 64 || options.height < 64 || options.width > 8192 || options.height > 8192)
            Fuzz::Fail("window size outside 64..8192 accepted");
    } catch (const Engine::UsageError&) {
    }
    return 0;
}
