#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "framework/core/IPoolStackProxy.h"

namespace Korvel::Framework {

// The inactive stack for several threads at once: a lock-free last-in-first-out
// linked stack (compare-and-swap on a head word).
//
// Why it is safe:
// - Nodes are addressed by a 32-bit index and live in chunks that are never
//   freed before the stack itself, so a thread that read a stale head can still
//   read that node's link without touching freed memory.
// - A popped node is recycled through a free list (itself such a stack). The
//   head word holds the top index and a 32-bit tag that every successful
//   compare-and-swap increases, so a node that was popped and pushed again
//   between another thread's read and its compare-and-swap makes that exchange
//   fail (the ABA case) instead of linking a stale successor.
// - A node's value is read and written only by the thread that owns the node
//   (between taking it off a list and putting it on one), and by Contains. Each
//   node has a tiny guard flag for its value, so Push and TryPop never wait on
//   each other; they can only wait briefly for a Contains looking at that node.
// Count is an atomic counter raised before a push is linked and lowered after
// a pop is unlinked, so it never reads below zero. Contains walks the stack as
// it stands; while other threads push and pop, it (like Count) tells a moment's
// state, and its walk is bounded by the number of nodes ever made.
template <class T>
class ConcurrentPoolStackProxy final : public IPoolStackProxy<T> {
public:
    ConcurrentPoolStackProxy() = default;
    ~ConcurrentPoolStackProxy() override {
        for (auto& chunk : _chunks) delete[] chunk.load(std::memory_order_acquire);
    }
    ConcurrentPoolStackProxy(const ConcurrentPoolStackProxy&) = delete;
    ConcurrentPoolStackProxy& operator=(const ConcurrentPoolStackProxy&) = delete;

    int Count() const override { return _count.load(std::memory_order_relaxed); }

    void Clear() override {
        T dropped{};
        while (TryPop(dropped)) dropped = T{};
    }

    bool Contains(const T& item) const override {
        uint32_t index = IndexOf(m_Stack.load(std::memory_order_acquire));
        for (uint64_t steps = 0; index != NONE && steps < _allocated.load(std::memory_order_acquire); ++steps) {
            Node& node = NodeAt(index);
            {
                ValueGuard guard(node);
                if (node.value && *node.value == item) return true;
            }
            index = node.next.load(std::memory_order_acquire);
        }
        return false;
    }

    void Push(T item) override {
        uint32_t index = Unlink(_free);
        if (index == NONE) index = MakeNode();
        Node& node = NodeAt(index);
        try {
            ValueGuard guard(node);
            node.value.emplace(std::move(item));
        } catch (...) {
            Link(_free, index);
            throw;
        }
        _count.fetch_add(1, std::memory_order_relaxed);
        Link(m_Stack, index);
    }

    bool TryPop(T& result) override {
        uint32_t index = Unlink(m_Stack);
        if (index == NONE) {
            result = T{};
            return false;
        }
        _count.fetch_sub(1, std::memory_order_relaxed);
        Node& node = NodeAt(index);
        {
            ValueGuard guard(node);
            result = std::move(*node.value);
            node.value.reset();
        }
        Link(_free, index);
        return true;
    }

private:
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr uint32_t FIRST_CHUNK_SIZE = 64;
    // Chunk k holds FIRST_CHUNK_SIZE << k nodes; 26 chunks reach just below NONE.
    static constexpr int CHUNK_COUNT = 26;
    static constexpr uint64_t MAX_NODES = uint64_t(FIRST_CHUNK_SIZE) * ((uint64_t(1) << CHUNK_COUNT) - 1);

    struct Node {
        std::atomic<uint32_t> next{NONE};
        std::atomic_flag busy;  // clear: nobody is reading or writing `value`
        std::optional<T> value;
    };

    class ValueGuard {
    public:
        explicit ValueGuard(Node& node) : _node(node) {
            while (_node.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~ValueGuard() { _node.busy.clear(std::memory_order_release); }
        ValueGuard(const ValueGuard&) = delete;
        ValueGuard& operator=(const ValueGuard&) = delete;

    private:
        Node& _node;
    };

    static uint64_t Pack(uint32_t index, uint32_t tag) { return (uint64_t(tag) << 32) | index; }
    static uint32_t IndexOf(uint64_t word) { return static_cast<uint32_t>(word); }
    static uint32_t TagOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
    static int ChunkOf(uint32_t index) { return std::bit_width(index / FIRST_CHUNK_SIZE + 1) - 1; }
    static uint32_t ChunkStart(int chunk) { return FIRST_CHUNK_SIZE * ((uint32_t(1) << chunk) - 1); }

    Node& NodeAt(uint32_t index) const {
        int chunk = ChunkOf(index);
        return _chunks[chunk].load(std::memory_order_acquire)[index - ChunkStart(chunk)];
    }

    uint32_t MakeNode() {
        uint64_t index = _allocated.fetch_add(1, std::memory_order_acq_rel);
        if (index >= MAX_NODES) {
            _allocated.fetch_sub(1, std::memory_order_acq_rel);
            throw std::length_error("the concurrent pool stack cannot hold more elements");
        }
        int chunk = ChunkOf(static_cast<uint32_t>(index));
        if (!_chunks[chunk].load(std::memory_order_acquire)) {
            Node* fresh = new Node[size_t(FIRST_CHUNK_SIZE) << chunk];
            Node* expected = nullptr;
            if (!_chunks[chunk].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel,
                                                        std::memory_order_acquire))
                delete[] fresh;  // another thread made this chunk first
        }
        return static_cast<uint32_t>(index);
    }

    void Link(std::atomic<uint64_t>& head, uint32_t index) {
        Node& node = NodeAt(index);
        uint64_t old = head.load(std::memory_order_relaxed);
        for (;;) {
            node.next.store(IndexOf(old), std::memory_order_relaxed);
            if (head.compare_exchange_weak(old, Pack(index, TagOf(old) + 1), std::memory_order_release,
                                           std::memory_order_relaxed))
                return;
        }
    }

    uint32_t Unlink(std::atomic<uint64_t>& head) {
        uint64_t old = head.load(std::memory_order_acquire);
        for (;;) {
            uint32_t index = IndexOf(old);
            if (index == NONE) return NONE;
            // May be stale if the node moved meanwhile; the tag then fails the exchange.
            uint32_t next = NodeAt(index).next.load(std::memory_order_relaxed);
            if (head.compare_exchange_weak(old, Pack(next, TagOf(old) + 1), std::memory_order_acquire,
                                           std::memory_order_acquire))
                return index;
        }
    }

    std::atomic<uint64_t> m_Stack{Pack(NONE, 0)};
    std::atomic<uint64_t> _free{Pack(NONE, 0)};
    std::atomic<int> _count{0};
    std::atomic<uint64_t> _allocated{0};
    std::array<std::atomic<Node*>, CHUNK_COUNT> _chunks{};
};

}  // namespace Korvel::Framework
