#pragma once

#include <mutex>
#include <utility>

namespace liedolo {

// A callback that another thread may replace while the audio thread calls it.
// The audio thread only tries the lock: while the callback is being replaced
// that one call is skipped rather than waited for.
template <typename Function>
class RealtimeHook {
public:
    void set(Function function)
    {
        std::lock_guard lock(m_mutex);
        m_function = std::move(function);
    }

    template <typename... Args>
    void callIfFree(Args &&...args)
    {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock() && m_function)
            m_function(std::forward<Args>(args)...);
    }

private:
    std::mutex m_mutex;
    Function m_function;
};

} // namespace liedolo
