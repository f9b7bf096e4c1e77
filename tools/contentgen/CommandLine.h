#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ContentGen {

struct Options {
    std::filesystem::path out;
    uint64_t seed = 1;
    std::vector<std::string> parts;  // which halves of the content to make, in the known order
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `contentgen --out DIR [--seed N] [--only PART[,PART...]]`. Without --only,
// every part in `knownParts` is made. Throws UsageError saying what is wrong.
Options ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& knownParts);

std::string Usage(const std::vector<std::string>& knownParts);

}  // namespace ContentGen
