/*
 * Records the mixed output to a 16-bit WAV file without making the mixing thread wait for the
 * disk. OnMixed converts each block to integers and puts it in a ring; a writer thread empties the
 * ring into the file and refreshes the header from time to time. Open must have built the ring and
 * counters before the tap is set, and Stop takes the tap away before it ends the writer and frees
 * the ring. RepairFile and RepairFolder mend the headers of recordings that never reached Stop.
 */
#include "engine/audio/MixRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "engine/audio/AudioSystem.h"
#include "RiffBytes.h"

namespace Engine {

namespace {

// Unsigned arithmetic with this stays within 32 bits because frame counts are capped by
// MAX_FILE_FRAMES.
constexpr uint32_t BYTES_PER_FRAME = MixRecorder::CHANNELS * sizeof(int16_t);
// RIFF sizes are 32-bit.
constexpr int64_t MAX_FILE_FRAMES = (0xFFFFFFFFll - MixRecorder::HEADER_BYTES) / BYTES_PER_FRAME;
constexpr size_t WRITE_CHUNK_SAMPLES = 8192;
// OnMixed never signals the writer, which would mean touching a lock on the mixing thread. The
// writer looks for new samples at this interval instead, so the ring must hold at least what is
// mixed in one nap.
constexpr auto WRITER_NAP = std::chrono::milliseconds(10);

using namespace RiffBytes;

// Builds the whole header for a given frame count; RepairFile checks these same fields at fixed
// offsets, so a change to the layout must be made in both.
std::array<uint8_t, MixRecorder::HEADER_BYTES> Header(int64_t frames) {
    const auto dataBytes = static_cast<uint32_t>(frames * BYTES_PER_FRAME);
    std::array<uint8_t, MixRecorder::HEADER_BYTES> h{};
    uint8_t* p = h.data();
    PutTag(p, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    Put32(p, 36 + dataBytes);
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 16);
    Put16(p, 1);  // integer PCM
    Put16(p, MixRecorder::CHANNELS);
    Put32(p, MixRecorder::SAMPLE_RATE);
    Put32(p, MixRecorder::SAMPLE_RATE * BYTES_PER_FRAME);
    Put16(p, BYTES_PER_FRAME);
    Put16(p, 16);
    PutTag(p, "data");
    Put32(p, dataBytes);
    return h;
}

// Goes on after short writes and interrupted calls until everything is down. Writing at an
// explicit offset leaves no file position to restore, so headers and samples can be written in
// turn.
bool WriteAllAt(int fd, const void* data, size_t size, off_t at) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Reads errno, so it must be called before any other call that may change it.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

MixRecorder::~MixRecorder() { Stop(); }

bool MixRecorder::Open(const std::string& folder, const std::string& stem, int64_t maxFrames, std::string* error) {
    // A recording still running is finished first, and its result is dropped.
    Stop();
#ifdef __EMSCRIPTEN__
    // A browser page has no thread for the writer, and a recording kept in the
    // page's own storage could not be taken out of it.
    (void)folder, (void)stem, (void)maxFrames;
    if (error) *error = "recording is not available in the browser";
    return false;
#endif
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create '" + folder + "': " + ec.message());
    // With the stem "take" this tries take.wav, then take-2.wav, then take-3.wav. Only a name
    // already taken moves on to the next; any other error ends the search.
    for (int n = 1; n <= MAX_NAME_TRIES && _fd < 0; ++n) {
        const std::string candidate = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".wav";
        // O_EXCL: a file that appeared since the name was chosen is not ours to replace.
        _fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (_fd >= 0) _path = candidate;
        else if (errno != EEXIST) return fail(ErrnoText("cannot create '" + candidate + "'"));
    }
    if (_fd < 0) return fail("every name for '" + folder + "/" + stem + ".wav' is taken");
    // An empty but valid header goes down first, which also shows that the file can be written
    // before a thread is started for it.
    if (!WriteHeader(0)) {
        // The text is made before close and unlink, either of which may overwrite errno.
        const std::string message = ErrnoText("cannot write '" + _path + "'");
        ::close(_fd);
        _fd = -1;
        ::unlink(_path.c_str());
        _path.clear();
        return fail(message);
    }
    // A limit of zero or less records nothing, and the first block then sets _limitReached.
    _maxFrames = std::clamp<int64_t>(maxFrames, 0, MAX_FILE_FRAMES);
    _ring = std::make_unique<SampleRing>(RING_FRAMES * CHANNELS);
    _captured.store(0);
    _firstSample.store(-1);
    _overrun.store(0);
    _limitReached.store(false);
    // From here until Stop joins the thread, _written and _failure belong to the writer, which is
    // why they need no lock.
    _written = 0;
    _failure.clear();
    _stop = false;
    _writer = std::thread([this] { WriterLoop(); });
    return true;
}

bool MixRecorder::Start(const std::string& folder, const std::string& stem, int64_t maxFrames, std::string* error) {
    // Asked before Open, so that no empty file is left behind when there is nothing to record.
    if (!AudioSystem::isRunning()) {
        if (error) *error = "no sound output is running";
        return false;
    }
    if (!Open(folder, stem, maxFrames, error)) return false;
    // Set last: OnMixed may be called from now on, and it uses the ring, the limit and the
    // counters.
    AudioSystem::SetOutputTap(this);
    _tapped = true;
    return true;
}

MixRecording MixRecorder::Stop() {
    if (_tapped) {
        AudioSystem::SetOutputTap(nullptr);
        _tapped = false;
    }
    // _fd doubles as the sign of an open recording, so a second Stop, or the one in the
    // destructor, returns an empty result.
    if (_fd < 0) return {};
    {
        // The writer tests _stop under this mutex before it sleeps, so the notification cannot
        // fall between its test and its wait.
        std::lock_guard lock(_wakeMutex);
        _stop = true;
    }
    _wake.notify_one();
    _writer.join();
    MixRecording out;
    out.path = _path;
    out.firstSample = _firstSample.load();
    out.frames = _written;
    out.overrunFrames = _overrun.load();
    out.reachedLimit = _limitReached.load();
    out.error = _failure;
    // Written even after a failed write, so the header covers the frames that did reach the file.
    // The first error is the one reported.
    if (!WriteHeader(_written) && out.error.empty()) out.error = ErrnoText("cannot write the header of '" + _path + "'");
    if (::close(_fd) != 0 && out.error.empty()) out.error = ErrnoText("cannot close '" + _path + "'");
    _fd = -1;
    _ring.reset();
    _path.clear();
    return out;
}

// Runs on the mixing thread, hence no locks, allocation or file access. The samples arrive already
// clamped to -1..1 by the mixer.
void MixRecorder::OnMixed(const float* in, uint32_t frames, int64_t firstFrame) {
    if (!_ring) return;
    const int64_t captured = _captured.load(std::memory_order_relaxed);
    // The block that crosses the limit is cut: with a limit of 1000 and 900 captured, a block of
    // 256 gives 100 frames.
    const int64_t take = std::min<int64_t>(frames, _maxFrames - captured);
    if (take < frames) _limitReached.store(true, std::memory_order_release);
    if (take <= 0) return;
    const auto samples = static_cast<size_t>(take) * CHANNELS;
    // A block that does not fit is dropped whole and counted. _captured stays put, so lost frames
    // do not use up the limit.
    if (_ring->FreeSpace() < samples) {
        _overrun.fetch_add(static_cast<uint64_t>(take), std::memory_order_relaxed);
        return;
    }
    if (captured == 0) _firstSample.store(firstFrame, std::memory_order_relaxed);
    size_t done = 0;
    // A run ends where the ring's storage ends, so a block may take two passes. The space was
    // checked above and the writer can only add to it, so each pass is granted something.
    while (done < samples) {
        size_t granted = 0;
        int16_t* run = _ring->WriteRun(samples - done, granted);
        // The scale is 32767 both ways, so 1.0 gives 32767 and -1.0 gives -32767, and the cast
        // cannot overflow.
        for (size_t i = 0; i < granted; ++i) run[i] = static_cast<int16_t>(std::lrint(in[done + i] * 32767.0f));
        _ring->Commit(granted);
        done += granted;
    }
    _captured.store(captured + take, std::memory_order_release);
}

void MixRecorder::WriterLoop() {
    std::vector<int16_t> chunk(WRITE_CHUNK_SAMPLES);
    int64_t sinceHeader = 0;
    off_t at = HEADER_BYTES;
    for (;;) {
        // Read before the ring, not after: once _stop is seen, an empty read proves that
        // everything recorded before it was drained. The other order could miss samples committed
        // between the two.
        bool stopping;
        {
            std::lock_guard lock(_wakeMutex);
            stopping = _stop;
        }
        // Whole frames only: the producer commits whole frames and the chunk holds whole frames.
        const size_t n = _ring->Read(chunk.data(), chunk.size());
        if (n > 0) {
            if (!_failure.empty()) continue;  // keep emptying the ring, so the counts stay true
            if (!WriteAllAt(_fd, chunk.data(), n * sizeof(int16_t), at)) {
                _failure = ErrnoText("cannot write '" + _path + "'");
                continue;
            }
            at += static_cast<off_t>(n * sizeof(int16_t));
            _written += static_cast<int64_t>(n / CHANNELS);
            sinceHeader += static_cast<int64_t>(n / CHANNELS);
            // If the process is killed, the header on disk is then behind by a limited number of
            // frames, and RepairFile can work out the rest from the file's size.
            if (sinceHeader >= HEADER_EVERY_FRAMES) {
                sinceHeader = 0;
                if (!WriteHeader(_written)) _failure = ErrnoText("cannot write the header of '" + _path + "'");
            }
            continue;
        }
        if (stopping) return;
        std::unique_lock lock(_wakeMutex);
        _wake.wait_for(lock, WRITER_NAP, [this] { return _stop; });
    }
}

bool MixRecorder::WriteHeader(int64_t frames) {
    const auto header = Header(frames);
    return WriteAllAt(_fd, header.data(), header.size(), 0);
}

// Returns true only when it changed the file. A foreign or already correct file gives false and
// leaves error untouched, which is how RepairFolder tells it from a failure.
bool MixRecorder::RepairFile(const std::string& path, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return fail(ErrnoText("cannot open '" + path + "'"));
    struct stat info {};
    std::array<uint8_t, HEADER_BYTES> h{};
    const bool read = ::fstat(fd, &info) == 0 && ::pread(fd, h.data(), h.size(), 0) == static_cast<ssize_t>(h.size());
    // Only the layout this recorder writes; anything else may be someone's own file.
    const bool ours = read && std::memcmp(h.data(), "RIFF", 4) == 0 && std::memcmp(h.data() + 8, "WAVE", 4) == 0 &&
                      std::memcmp(h.data() + 12, "fmt ", 4) == 0 && Get32(h.data() + 16) == 16 &&
                      Get16(h.data() + 20) == 1 && Get16(h.data() + 22) == CHANNELS &&
                      Get32(h.data() + 24) == SAMPLE_RATE && Get16(h.data() + 32) == BYTES_PER_FRAME &&
                      Get16(h.data() + 34) == 16 && std::memcmp(h.data() + 36, "data", 4) == 0;
    if (!ours) {
        ::close(fd);
        return false;
    }
    // The size on disk decides, not the header. With 4-byte frames, 4046 bytes hold (4046 - 44) /
    // 4 = 1000 frames, and the last 2 bytes are cut off below.
    const int64_t frames =
        std::min<int64_t>((static_cast<int64_t>(info.st_size) - static_cast<int64_t>(HEADER_BYTES)) / BYTES_PER_FRAME,
                          MAX_FILE_FRAMES);
    const auto dataBytes = static_cast<uint32_t>(frames * BYTES_PER_FRAME);
    const bool whole = static_cast<int64_t>(info.st_size) == static_cast<int64_t>(HEADER_BYTES + dataBytes);
    if (whole && Get32(h.data() + 40) == dataBytes && Get32(h.data() + 4) == 36 + dataBytes) {
        ::close(fd);
        return false;
    }
    const auto header = Header(frames);
    bool ok = WriteAllAt(fd, header.data(), header.size(), 0);
    // A frame cut off by the kill would shift every channel after it in some readers.
    if (ok && !whole) ok = ::ftruncate(fd, static_cast<off_t>(HEADER_BYTES + dataBytes)) == 0;
    const std::string message = ok ? std::string() : ErrnoText("cannot repair '" + path + "'");
    ::close(fd);
    return ok || fail(message);
}

std::vector<std::string> MixRecorder::RepairFolder(const std::string& folder) {
    std::vector<std::string> repaired;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".wav") continue;
        std::string error;
        if (RepairFile(entry.path().string(), &error)) repaired.push_back(entry.path().string());
        else if (!error.empty()) Log::Warning(error);
    }
    // Directory order is unspecified, so sorting gives callers a stable list.
    std::sort(repaired.begin(), repaired.end());
    return repaired;
}

}  // namespace Engine
