#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace liedolo {

// How a player is asked to play for practice: slower or faster (the song's
// own pitch kept) and in another key.
struct Practice {
    static constexpr int minPercent = 25;
    static constexpr int maxPercent = 400;
    static constexpr int maxSemitones = 12;

    int percent = 100;
    int semitones = 0;

    // The song as it is: nothing to stretch or shift.
    bool neutral() const { return percent == 100 && semitones == 0; }
    bool operator==(const Practice &) const = default;

    static int clampPercent(int percent) { return std::clamp(percent, minPercent, maxPercent); }
    static int clampSemitones(int semitones) { return std::clamp(semitones, -maxSemitones, maxSemitones); }
};

// Where the song is for a given number of frames the mixer has made of a
// play, through the tempo changes: the song advances 'percent' hundredths
// of a frame per frame made, from the frame where the tempo last changed.
// The last two changes are kept, so that a position read while the newest
// is still on its way to the listener is found on the one before. Written by
// the audio thread only, without waiting; read from any thread, which tries
// again in the rare case that it read while a change was written.
class SongClock {
public:
    // A play starts: the song at its beginning.
    void restart(int percent) { write(0, 0, percent, 0, 0, percent); }

    // From 'mixed' frames on, the song is at 'songHundredths' hundredths of
    // a frame and advances 'percent' hundredths a frame.
    void change(int64_t mixed, int64_t songHundredths, int percent)
    {
        write(mixed, songHundredths, percent, m_mixed[1].load(std::memory_order_relaxed),
              m_song[1].load(std::memory_order_relaxed), m_percent[1].load(std::memory_order_relaxed));
    }

    // The song frame heard when 'mixed' frames of the play have been made.
    int64_t songFrameAt(int64_t mixed) const
    {
        for (;;) {
            const uint32_t before = m_sequence.load(std::memory_order_acquire);
            if (before & 1u)
                continue;
            const int newest = mixed >= m_mixed[1].load(std::memory_order_relaxed) ? 1 : 0;
            const int64_t from = m_mixed[newest].load(std::memory_order_relaxed);
            const int64_t song = m_song[newest].load(std::memory_order_relaxed);
            const int percent = m_percent[newest].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_sequence.load(std::memory_order_relaxed) == before)
                return std::max<int64_t>(0, song + (mixed - from) * percent) / 100;
        }
    }

private:
    void write(int64_t mixed, int64_t song, int percent, int64_t previousMixed, int64_t previousSong,
               int previousPercent)
    {
        const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        m_mixed[0].store(previousMixed, std::memory_order_relaxed);
        m_song[0].store(previousSong, std::memory_order_relaxed);
        m_percent[0].store(previousPercent, std::memory_order_relaxed);
        m_mixed[1].store(mixed, std::memory_order_relaxed);
        m_song[1].store(song, std::memory_order_relaxed);
        m_percent[1].store(percent, std::memory_order_relaxed);
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    std::atomic<uint32_t> m_sequence{0};
    // [0] the change before the newest, [1] the newest.
    std::atomic<int64_t> m_mixed[2] = {0, 0};
    std::atomic<int64_t> m_song[2] = {0, 0};
    std::atomic<int> m_percent[2] = {100, 100};
};

} // namespace liedolo
