#pragma once

// A few threads that share the rows of one large picture with the drawing
// thread: rows are independent, so each is drawn by whoever takes it and the
// result is the same bytes as drawn in order. Started on the first use; the
// caller takes part and returns only when every row is done.

#include <cstddef>

namespace Engine::RowWorkers {

// Threads that may help, besides the caller (0 where there are none).
size_t helpers();

// Calls work(context, begin, end, worker) over [0, rows) in blocks of rows,
// worker being 0 for the caller and 1..helpers() for the others; returns
// when all rows are done. Serial where no thread could be started.
void Run(int rows, int block, void (*work)(void* context, int begin, int end, size_t worker), void* context);

template <class F>
void Run(int rows, int block, const F& f) {
    Run(rows, block,
        [](void* c, int begin, int end, size_t worker) { (*static_cast<const F*>(c))(begin, end, worker); },
        const_cast<F*>(&f));
}

}  // namespace Engine::RowWorkers
