#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::PictureCache {

// Decoded pictures kept on disk so that a later start reads their pixels back
// with one plain read instead of decoding the PNG again. An entry is named
// after its source file's identity (path, size, modification and change
// times) and size,
// and holds a header (magic, version, size, that identity, a checksum of the
// pixels) before the pixels as the decoder gave them. An entry that is
// damaged, foreign or stale is never trusted: it reads as a miss and is
// written again. The folder is kept under MAX_BYTES, the least recently used
// entries going first.

constexpr uint64_t MAX_BYTES = uint64_t{160} << 20;
constexpr const char* SUFFIX = ".pixels";

// What names a source file's content without reading it.
struct Source {
    std::string path;  // absolute
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    // The status change time too: a file put back with its old modification
    // time (a copy that keeps times) still reads as another file.
    int64_t changedNs = 0;
};

// The identity of the file at `file`; false when it cannot be looked at.
bool SourceOf(const std::filesystem::path& file, Source& source);
// Reads the whole source file through one descriptor, so that the identity
// and the bytes belong to the same file even when it is replaced meanwhile.
bool ReadSource(const std::filesystem::path& file, Source& source, std::vector<uint8_t>& bytes);

// The entry's file in `folder` (the folder's "pictures" sub-folder).
std::string EntryPath(const std::string& folder, const Source& source, int width, int height);

// The pixels of a sound entry for `source` at width x height; false (and
// `pixels` untouched) on a miss, a damaged or a stale entry. A hit marks the
// entry as recently used.
bool Read(const std::string& folder, const Source& source, int width, int height, std::vector<uint8_t>& pixels);

// The bytes of an entry for these pixels, made while they are at hand so that
// storing it can wait until after they are handed over.
std::string MakeEntry(const Source& source, int width, int height, const std::vector<uint8_t>& pixels);
// Replaces the entry atomically, then trims the folder to MAX_BYTES (or
// `maxBytes`). False when it cannot be written (a full disk, no folder): the
// cache is only ever a shortcut.
bool Store(const std::string& folder, const Source& source, int width, int height, const std::string& entry,
           uint64_t maxBytes = MAX_BYTES);

// A fast checksum over the pixels (not a defence against someone who can
// write the cache folder: they could change the game's own files as well).
uint64_t Checksum(const uint8_t* data, size_t size);

}  // namespace Engine::PictureCache
