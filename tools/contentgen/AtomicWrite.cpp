/*
 * Creates the parent folder, writes the bytes to a temporary neighbour of the target and renames
 * that over it, turning a failure at each step into an exception that carries the path concerned.
 */
#include "AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ContentGen {

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) throw std::runtime_error(file.parent_path().string() + ": cannot create folder: " + ec.message());
    }
    std::string hidden = ".";
    hidden += file.filename().string();
    hidden += ".part";
    // Staying in the target's folder keeps both names on one file system, which a plain rename
    // needs. For out/a.wav this gives out/.a.wav.part.
    const std::filesystem::path temp = file.parent_path() / hidden;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(temp.string() + ": cannot open for writing: " + std::strerror(errno));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk may show only now; the stream is therefore
        // tested after it.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            throw std::runtime_error(temp.string() + ": write failed");
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // A separate code, so the clean-up cannot overwrite the rename error reported below.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error(file.string() + ": cannot replace: " + ec.message());
    }
}

}  // namespace ContentGen
