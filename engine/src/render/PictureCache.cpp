/*
 * Keeps decoded pictures on disk, so that a later start can read pixels instead of decoding the
 * file again. A Source, taken by SourceOf or ReadSource, identifies the picture by path, size and
 * times; together with the wanted width and height it gives the entry's file name. Read accepts an
 * entry only if its header, path and checksum all agree. After a miss, MakeEntry builds the whole
 * entry in memory and Store writes it, then trims the folder by last use. An entry is a Header,
 * the path, then the RGBA pixels, with nothing between them.
 */
#include "engine/render/PictureCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/AtomicFile.h"

namespace fs = std::filesystem;

namespace Engine::PictureCache {

namespace {

constexpr char MAGIC[8] = {'B', 'S', 'P', 'I', 'X', 'E', 'L', 'S'};
// Read refuses any other number, so a change to the header, the checksum or the pixel layout needs
// a new one. It is not part of the file name, so the next Store for the same source and size
// replaces the old entry.
constexpr uint32_t VERSION = 1;
// A path longer than this is not one of ours.
constexpr uint32_t MAX_PATH_BYTES = 4096;

// Written in the machine's own byte order: a cache is never shared between
// machines, and one of another order reads as a foreign version.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t width, height;
    uint32_t pathBytes;
    uint64_t sourceSize;
    int64_t sourceModifiedNs;
    int64_t sourceChangedNs;
    uint64_t checksum;
};
// The header is written as raw memory, so it must have no padding: 8 + 4 * 4 + 4 * 8 = 56.
static_assert(sizeof(Header) == 56);

// Passing an earlier result as h continues that hash, which is how EntryPath joins two texts.
uint64_t Fnv1a(const std::string& text, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Widened before multiplying: 40000 x 40000 pixels take 6,400,000,000 bytes, more than 32 bits
// hold.
uint64_t PixelBytes(int width, int height) { return uint64_t(uint32_t(width)) * uint32_t(height) * 4; }

// A read may return fewer bytes than asked for, so it loops until all have come. An interrupted
// call is repeated; the end of the file before that counts as failure.
bool ReadExactly(int fd, void* to, size_t size) {
    auto* at = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Closes the descriptor on every way out of a function. It must not be copied, or the same
// descriptor would be closed twice.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int64_t Ns(const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

Source SourceFrom(const fs::path& absolute, const struct stat& st) {
    // The path is tidied as text only, so /a/./b.png and /a/c/../b.png both become /a/b.png, while
    // symbolic links are left as they are. The change time also moves when a tool sets the
    // modification time back after a write.
    return {absolute.lexically_normal().string(), static_cast<uint64_t>(st.st_size), Ns(st.st_mtim), Ns(st.st_ctim)};
}

std::string PicturesFolder(const std::string& folder) { return folder + "/pictures"; }

// Oldest use first until the folder fits; the entry just written is the newest.
void Trim(const std::string& pictures, uint64_t maxBytes) {
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(pictures, ec)) {
        if (e.path().extension() != SUFFIX || !e.is_regular_file(ec)) continue;
        const uint64_t bytes = e.file_size(ec);
        if (ec) continue;
        const fs::file_time_type used = e.last_write_time(ec);
        if (ec) continue;
        entries.push_back({e.path(), used, bytes});
        total += bytes;
    }
    if (total <= maxBytes) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& e : entries) {
        if (total <= maxBytes) break;
        // A file that cannot be removed still counts, so the loop goes on to the next oldest.
        if (fs::remove(e.path, ec)) total -= e.bytes;
    }
}

}  // namespace

namespace {

// The checksum taken a block at a time, as the pixels are read: every block
// but the last a whole number of 32-byte steps.
class RunningChecksum {
public:
    // Takes 32 bytes a step, 8 for each lane, and remembers the rest as a tail: 100 bytes are
    // three steps and a tail of 4. The tail is a pointer, not a copy, so the data must stay in
    // place until Finish, and another Add would replace it.
    void Add(const uint8_t* data, size_t size) {
        size_t i = 0;
        for (; i + 32 <= size; i += 32) {
            for (int l = 0; l < 4; ++l) {
                uint64_t w;
                std::memcpy(&w, data + i + 8 * l, 8);
                _lane[l] = (_lane[l] ^ w) * K;
                // A multiplication carries a change only towards higher bits; the shift brings it
                // back to the lower ones.
                _lane[l] ^= _lane[l] >> 29;
            }
        }
        _tail = data + i;
        _tailBytes = size - i;
        _size += size;
    }
    uint64_t Finish() const {
        // Starting from the length lets inputs that differ only in trailing zero bytes start from
        // different values.
        uint64_t h = _size * K;
        for (size_t i = 0; i < _tailBytes; ++i) h = (h ^ _tail[i]) * 0x100000001b3ull;
        for (uint64_t l : _lane) {
            h = (h ^ l) * K;
            h ^= h >> 32;
        }
        return h;
    }

private:
    // Four independent lanes of multiply and shift keep up with memory.
    static constexpr uint64_t K = 0x9e3779b97f4a7c15ull;
    uint64_t _lane[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull, 0x082efa98ec4e6c89ull};
    const uint8_t* _tail = nullptr;
    size_t _tailBytes = 0;
    uint64_t _size = 0;
};

}  // namespace

// Gives the same value as the block-wise sum in Read, since blocks of whole 32-byte steps leave
// the lanes as one pass would.
uint64_t Checksum(const uint8_t* data, size_t size) {
    RunningChecksum sum;
    sum.Add(data, size);
    return sum.Finish();
}

bool SourceOf(const fs::path& file, Source& source) {
    struct stat st {};
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec || ::stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    source = SourceFrom(absolute, st);
    return true;
}

bool ReadSource(const fs::path& file, Source& source, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec) return false;
    Fd in{::open(absolute.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    // Asks the open descriptor, not the path, so size and times belong to the file whose bytes are
    // read even if the path is replaced meanwhile. The upper limit lets the size fit the int that
    // the decoder takes.
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > INT32_MAX)
        return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    if (!ReadExactly(in.fd, bytes.data(), bytes.size())) return false;
    source = SourceFrom(absolute, st);
    return true;
}

std::string EntryPath(const std::string& folder, const Source& source, int width, int height) {
    uint64_t h = Fnv1a(source.path);
    // The separators keep neighbouring numbers apart: without them 1 and 23 would hash like 12 and
    // 3.
    h = Fnv1a(std::to_string(source.size) + "/" + std::to_string(source.modifiedNs) + "/" +
                  std::to_string(source.changedNs) + "/" + std::to_string(width) +
                  "x" + std::to_string(height),
              h);
    // Sixteen hex digits and the closing NUL.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return PicturesFolder(folder) + "/" + name + SUFFIX;
}

// Leaves pixels untouched unless it returns true.
bool Read(const std::string& folder, const Source& source, int width, int height, std::vector<uint8_t>& pixels) {
    if (folder.empty() || width <= 0 || height <= 0 || source.path.size() > MAX_PATH_BYTES) return false;
    const std::string entry = EntryPath(folder, source, width, height);
    Fd in{::open(entry.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return false;
    const uint64_t pixelBytes = PixelBytes(width, height);
    struct stat st {};
    Header h {};
    // A cut-off entry is refused before anything is read or reserved. A 2 x 2 picture with a
    // 10-byte path must be 56 + 10 + 16 = 82 bytes.
    if (::fstat(in.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != sizeof h + source.path.size() + pixelBytes)
        return false;
    // The path is compared in full, since two sources could hash to the same file name.
    std::string path(source.path.size(), '\0');
    if (!ReadExactly(in.fd, &h, sizeof h) || std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0 || h.version != VERSION ||
        h.width != uint32_t(width) || h.height != uint32_t(height) || h.pathBytes != source.path.size() ||
        h.sourceSize != source.size || h.sourceModifiedNs != source.modifiedNs || h.sourceChangedNs != source.changedNs ||
        !ReadExactly(in.fd, path.data(), path.size()) || path != source.path)
        return false;
    // A block at a time, each zero-filled, read and summed while it is in the
    // cache, rather than three passes over megabytes of memory.
    constexpr size_t BLOCK = 256 * 1024;
    static_assert(BLOCK % 32 == 0);
    std::vector<uint8_t> read;
    // Reserved once, so the resizes below never move the blocks already read.
    read.reserve(pixelBytes);
    RunningChecksum sum;
    while (read.size() < pixelBytes) {
        // A 640 x 480 picture has 1,228,800 bytes: four full blocks and a last one of 180,224.
        const size_t at = read.size(), n = std::min<size_t>(BLOCK, pixelBytes - at);
        read.resize(at + n);
        if (!ReadExactly(in.fd, read.data() + at, n)) return false;
        sum.Add(read.data() + at, n);
    }
    if (sum.Finish() != h.checksum) return false;
    pixels = std::move(read);
    // Marks the entry as used, so trimming keeps what starts need.
    ::futimens(in.fd, nullptr);
    return true;
}

// Returns an empty string when the pixels do not fit the size or the path is too long; Store turns
// that down.
std::string MakeEntry(const Source& source, int width, int height, const std::vector<uint8_t>& pixels) {
    if (pixels.size() != PixelBytes(width, height) || source.path.size() > MAX_PATH_BYTES) return {};
    Header h {};
    std::memcpy(h.magic, MAGIC, sizeof MAGIC);
    h.version = VERSION;
    h.width = uint32_t(width);
    h.height = uint32_t(height);
    h.pathBytes = uint32_t(source.path.size());
    h.sourceSize = source.size;
    h.sourceModifiedNs = source.modifiedNs;
    h.sourceChangedNs = source.changedNs;
    h.checksum = Checksum(pixels.data(), pixels.size());
    std::string entry;
    entry.reserve(sizeof h + source.path.size() + pixels.size());
    entry.append(reinterpret_cast<const char*>(&h), sizeof h);
    entry.append(source.path);
    entry.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return entry;
}

// Source, width and height must be those given to MakeEntry, or Read will look under this name and
// refuse what it finds.
bool Store(const std::string& folder, const Source& source, int width, int height, const std::string& entry,
           uint64_t maxBytes) {
    // An entry above the limit could not stay even with the folder to itself.
    if (folder.empty() || entry.empty() || entry.size() > maxBytes) return false;
    if (!WriteFileAtomically(EntryPath(folder, source, width, height), entry)) return false;
    // Writes killed part way leave temp files; they are cleared here rather
    // than at every start.
    RemoveStaleTempFiles(PicturesFolder(folder));
    Trim(PicturesFolder(folder), maxBytes);
    return true;
}

}  // namespace Engine::PictureCache
