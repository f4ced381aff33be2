#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace liedolo {

// A bounded queue between exactly one producer thread and one consumer
// thread that never blocks and never allocates: push fails when full, pop
// when empty. The items are copied in and out, so they must be trivially
// copyable.
template <typename T, size_t Capacity>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bool push(const T &item)
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == Capacity)
            return false;
        m_items[tail % Capacity] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(T *item)
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        *item = m_items[head % Capacity];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: nothing to pop.
    bool empty() const { return m_head.load(std::memory_order_relaxed) == m_tail.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> m_items{};
    // Counters that only grow; their difference is the number of items held.
    alignas(64) std::atomic<size_t> m_head{0};
    alignas(64) std::atomic<size_t> m_tail{0};
};

} // namespace liedolo
