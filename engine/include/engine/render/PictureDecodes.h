#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/render/PictureCache.h"

namespace Engine {

// Decoding PNG files ahead of their first draw, on worker threads, so that a
// scene's first frame does not decode every picture it shows one after the
// other on the main thread. Workers only read files and decode; they never
// touch the renderer or any engine object, and the pixels are the same bytes
// the main thread would have decoded itself.
class PictureDecode {
public:
    enum class State { Queued, Running, Done, Claimed };

    // `cacheFolder` (empty: none) is where decoded pixels are read back from
    // and kept for the next start.
    PictureDecode(std::filesystem::path file, int width, int height, std::string cacheFolder = {})
        : file(std::move(file)), width(width), height(height), cacheFolder(std::move(cacheFolder)) {}

    // On the main thread: the decoded pixels, waiting for a decode a worker
    // has begun. Empty when the decode failed or no worker had started it
    // yet (it is then withdrawn): the caller decodes it itself, which also
    // reports a failure with its reason.
    std::vector<uint8_t> Take();

    const std::filesystem::path file;
    const int width, height;
    const std::string cacheFolder;

private:
    friend class PictureDecodeWorkers;
    // Fills _pixels; returns a cache entry still to be stored (empty: none).
    std::string Run(PictureCache::Source& source);

    State _state = State::Queued;
    std::vector<uint8_t> _pixels;
};

namespace PictureDecodes {
// Queues a decode for a worker; the caller keeps the returned decode to
// take its pixels from.
std::shared_ptr<PictureDecode> Start(const std::filesystem::path& file, int width, int height,
                                     const std::string& cacheFolder = {});
// Starts decoding every picture an active, enabled image or sprite renderer
// of `scene` shows and whose pixels are not in memory yet.
void StartFor(Scene scene);
// Stores a cache entry on a worker, away from the frame; dropped when there
// are no workers.
void StoreLater(std::string cacheFolder, PictureCache::Source source, int width, int height, std::string entry);
}  // namespace PictureDecodes

}  // namespace Engine
