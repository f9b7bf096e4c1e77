#pragma once

#include <cstddef>

// Counts heap allocations made by this process (the bench binary replaces the
// global allocation functions), so a benchmark can report allocations per frame.
namespace Bench {
size_t AllocationCount();
}
