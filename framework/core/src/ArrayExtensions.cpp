/*
 * Draws random numbers from the system's cryptographic source and wraps indexes into a collection.
 * SecureSource hands out bytes from a buffer that FillSecure refills whenever it is used up, while
 * DrawBelow turns bytes from the source its caller passes into an evenly spread index.
 */
#include "framework/core/ArrayExtensions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace Korvel::Framework {

namespace {

// Fills `out` from /dev/urandom; false when it cannot be read in full.
bool ReadUrandom(std::uint8_t* out, std::size_t size) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == size;
}

void FillSecure(std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::getrandom(out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kernels without getrandom still have the device.
            if (ReadUrandom(out + got, size - got)) return;
            throw std::runtime_error(std::string("no cryptographic random source: ") + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::uint8_t ArrayExtensions::SecureSource::NextByte() {
    if (_next == sizeof(_buffer)) {
        FillSecure(_buffer, sizeof(_buffer));
        _next = 0;
    }
    return _buffer[_next++];
}

std::size_t ArrayExtensions::DrawBelow(std::size_t n, const std::function<std::uint8_t()>& nextByte) {
    if (n == 0) throw std::invalid_argument("ArrayExtensions::DrawBelow: n must be at least 1");
    int bytes = 8;
    std::uint64_t largest = UINT64_MAX;
    if (n <= 0xFFu) {
        bytes = 1;
        largest = 0xFFu;
    } else if (n <= 0xFFFFu) {
        bytes = 2;
        largest = 0xFFFFu;
    } else if (n <= 0xFFFFFFFFu) {
        bytes = 4;
        largest = 0xFFFFFFFFu;
    }
    const std::uint64_t span = n;
    // The largest multiple of span that fits; a draw at or above it is repeated, since a plain
    // remainder would favour small results. For n = 10 one byte is drawn and limit is 250: 250 to
    // 255 are redrawn, and each result from 0 to 9 comes from exactly 25 byte values.
    const std::uint64_t limit = span * (largest / span);
    for (;;) {
        std::uint64_t b = 0;
        for (int i = 0; i < bytes; ++i) b = (b << 8) | nextByte();
        if (b < limit) return static_cast<std::size_t>(b % span);
    }
}

int ArrayExtensions::LoopIndex(std::size_t count, int index) {
    if (count == 0) throw std::out_of_range("GetLoopIndex: the collection is empty");
    // In 64 bits, so that -INT_MIN does not overflow.
    const long long n = static_cast<long long>(count);
    const long long i = index;
    // Negative indexes count back from the end: with count 5, -7 gives 5 - 2 = 3. The outer
    // remainder matters for -5, where 5 - 0 would otherwise be one past the end.
    const long long wrapped = i >= 0 ? i % n : (n - (-i % n)) % n;
    return static_cast<int>(wrapped);
}

}  // namespace Korvel::Framework
