// The sounds' lock list as the remote service sends it (CSV rows of skin,
// locked, ignored). Any bytes must parse without a fault; the rows read must
// write back to CSV that reads as the same rows.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/shell/RemoteCsvItem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game::RemoteCsvItem list;
    list.ParseCSV(std::string(Fuzz::AsText(data, size)));

    std::string written;
    for (const auto& row : list.Configs()) written += row.itemID + (row.isAds ? ",TRUE," : ",FALSE,") + "\n";
    Game::RemoteCsvItem again;
    again.ParseCSV(written);
    if (again.Configs() != list.Configs()) Fuzz::Fail("lock rows written back read otherwise");
    return 0;
}
