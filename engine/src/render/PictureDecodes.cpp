#include "engine/render/PictureDecodes.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/SceneObject.h"
#include "engine/render/Texture.h"
#include "../WorkerThreads.h"

namespace Engine {

namespace {
// One lock and one signal for every decode: there are tens of them per scene,
// and each waits on the one it needs.
std::mutex s_lock;
std::condition_variable s_changed;
}  // namespace

// A few threads living for the process, started on the first decode asked for.
namespace PictureDecodes {
struct PendingStore {
    std::string folder;
    PictureCache::Source source;
    int width = 0, height = 0;
    std::string entry;
};
}  // namespace PictureDecodes

class PictureDecodeWorkers {
public:
    static PictureDecodeWorkers& instance() {
        static PictureDecodeWorkers workers;
        return workers;
    }

    bool Queue(std::shared_ptr<PictureDecode> decode) {
        std::lock_guard lock(s_lock);
        if (!StartedLocked()) return false;
        _queue.push_back(std::move(decode));
        s_changed.notify_all();
        return true;
    }

    void QueueStore(PictureDecodes::PendingStore store) {
        std::lock_guard lock(s_lock);
        if (!StartedLocked()) return;
        _stores.push_back(std::move(store));
        s_changed.notify_all();
    }

    ~PictureDecodeWorkers() {
        {
            std::lock_guard lock(s_lock);
            _stopping = true;
            _queue.clear();
            _stores.clear();
            s_changed.notify_all();
        }
        for (std::thread& t : _threads) t.join();
    }

private:
    bool StartedLocked() {
        if (_tried) return !_threads.empty();
        _tried = true;
        // Leave a core to the main thread, which goes on building the scene;
        // without threads, pictures decode on first draw.
        if (!StartWorkerThreads(_threads, 4, [this] { Work(); })) {
            _stopping = true;
            s_changed.notify_all();
        }
        return !_threads.empty() && !_stopping;
    }

    void Work() {
        std::unique_lock lock(s_lock);
        for (;;) {
            s_changed.wait(lock, [&] { return _stopping || !_queue.empty() || !_stores.empty(); });
            if (_stopping) return;
            if (_queue.empty()) {
                // Decodes first: a frame may be waiting for them, never for a store.
                PictureDecodes::PendingStore store = std::move(_stores.front());
                _stores.pop_front();
                lock.unlock();
                PictureCache::Store(store.folder, store.source, store.width, store.height, store.entry);
                lock.lock();
                continue;
            }
            std::shared_ptr<PictureDecode> decode = std::move(_queue.front());
            _queue.pop_front();
            if (decode->_state != PictureDecode::State::Queued || decode.use_count() == 1) continue;
            decode->_state = PictureDecode::State::Running;
            lock.unlock();
            PictureCache::Source source;
            std::string entry = decode->Run(source);
            lock.lock();
            decode->_state = PictureDecode::State::Done;
            s_changed.notify_all();
            // Stored once the pixels are handed over, so the frame never waits for the disk.
            if (!entry.empty())
                _stores.push_back({decode->cacheFolder, std::move(source), decode->width, decode->height, std::move(entry)});
        }
    }

    std::deque<std::shared_ptr<PictureDecode>> _queue;
    std::deque<PictureDecodes::PendingStore> _stores;
    std::vector<std::thread> _threads;
    bool _tried = false, _stopping = false;
};

std::string PictureDecode::Run(PictureCache::Source& source) {
    // Read and decode only; a failure leaves the pixels empty and the main
    // thread decodes again to say why (the decoder's reason is one global).
    if (!cacheFolder.empty() && PictureCache::SourceOf(file, source) &&
        PictureCache::Read(cacheFolder, source, width, height, _pixels))
        return {};
    std::vector<uint8_t> bytes;
    if (!PictureCache::ReadSource(file, source, bytes)) return {};
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return {};
    if (w == width && h == height) _pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    if (cacheFolder.empty() || _pixels.empty()) return {};
    return PictureCache::MakeEntry(source, width, height, _pixels);
}

std::vector<uint8_t> PictureDecode::Take() {
    std::unique_lock lock(s_lock);
    if (_state == State::Queued) {
        _state = State::Claimed;
        return {};
    }
    s_changed.wait(lock, [&] { return _state == State::Done || _state == State::Claimed; });
    _state = State::Claimed;
    return std::move(_pixels);
}

namespace PictureDecodes {

std::shared_ptr<PictureDecode> Start(const std::filesystem::path& file, int width, int height,
                                     const std::string& cacheFolder) {
    auto decode = std::make_shared<PictureDecode>(file, width, height, cacheFolder);
    if (!PictureDecodeWorkers::instance().Queue(decode)) return nullptr;
    return decode;
}

namespace {
void AddUnder(const SceneObject& object, std::vector<const Texture*>& pictures) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (component->enabled()) component->AddPicturesShown(pictures);
    for (size_t i = 0; i < object.childCount(); ++i) AddUnder(*object.GetChild(i), pictures);
}
}  // namespace

void StoreLater(std::string cacheFolder, PictureCache::Source source, int width, int height, std::string entry) {
    if (cacheFolder.empty() || entry.empty()) return;
    PictureDecodeWorkers::instance().QueueStore({std::move(cacheFolder), std::move(source), width, height, std::move(entry)});
}

void StartFor(Scene scene) {
    if (!scene.isLoaded()) return;
    std::vector<const Texture*> pictures;
    for (size_t i = 0; SceneObject* root = scene.GetRoot(i); ++i) AddUnder(*root, pictures);
    // The largest first: they take longest, and the frame waits for the last to finish.
    std::stable_sort(pictures.begin(), pictures.end(), [](const Texture* a, const Texture* b) {
        return int64_t{a->width()} * a->height() > int64_t{b->width()} * b->height();
    });
    for (const Texture* picture : pictures) picture->DecodeAhead();
}

}  // namespace PictureDecodes
}  // namespace Engine
