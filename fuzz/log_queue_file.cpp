// The log client's stored queue of undelivered calls. Text that is not the
// queue's form must read as nullopt; text that reads must format to text that
// reads back as the same calls, or a restart would lose or change events.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sdk/server/KorvelLogQueueFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::optional<std::vector<std::string>> calls = Korvel::KorvelLogQueueFile::Parse(Fuzz::AsText(data, size), &error);
    if (!calls) return 0;
    const std::string written = Korvel::KorvelLogQueueFile::Format(*calls);
    std::optional<std::vector<std::string>> again = Korvel::KorvelLogQueueFile::Parse(written, &error);
    if (!again) Fuzz::Fail("a formatted queue does not read: " + error);
    if (*again != *calls) Fuzz::Fail("a formatted queue reads as other calls");
    return 0;
}
