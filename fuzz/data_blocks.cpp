// Stored data blocks: the bytes of a block file read as each of the game's
// blocks. A damaged file must raise ObjectGraphError and nothing else; a file
// that reads must write back to bytes that read again and write the same, or
// the next save would change what the player has.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "framework/core/ObjectGraph.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataMasterInit.h"
#include "game/shell/DataSettings.h"
#include "game/shell/DataTutorial.h"

namespace {

template <class Block>
void ReadAndRewrite(std::string_view bytes) {
    using namespace Korvel::Framework;
    Block block;
    try {
        ReadObjectGraph(bytes, block);
    } catch (const ObjectGraphError&) {
        return;
    }
    const std::string written = WriteObjectGraph(block);
    Block again;
    try {
        ReadObjectGraph(written, again);
    } catch (const ObjectGraphError& e) {
        Fuzz::Fail(std::string(Block::TYPE_NAME) + ": a rewritten block does not read: " + e.what());
    }
    if (WriteObjectGraph(again) != written) Fuzz::Fail(std::string(Block::TYPE_NAME) + ": a rewritten block changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = Fuzz::AsText(data, size);
    ReadAndRewrite<Game::DataItemAds>(bytes);
    ReadAndRewrite<Game::DataSettings>(bytes);
    ReadAndRewrite<Game::DataTutorial>(bytes);
    ReadAndRewrite<Game::DataMasterInit>(bytes);
    return 0;
}
