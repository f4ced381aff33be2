#pragma once

namespace liedolo::engine {

// The fixed figures of the sound engine, shared by its parts and its users.
inline constexpr int sampleRate = 48000;
inline constexpr int channels = 2;
inline constexpr int playCount = 10;    // passes per play
inline constexpr double levelDb = -2.0; // every player's volume
// Voices a synthesizer can sound at once. Each costs about 10 KiB whether
// it sounds or not (the synthesizer's default, 256, is 3 MiB a player); the
// busiest song of the tree sounds 121, and a test holds every song to this.
inline constexpr int voicesPerSynth = 128;
// How far a live engine's sound runs ahead of what is heard: the sound
// server's buffer. The server asks for more in steps of a quarter of it
// and keeps a quarter in the sink; now and then its requests reach us
// 20-35 ms late, even on an idle machine. With 50 ms that late request
// was a dropout every half minute or so; 100 ms rides it out. A sound
// started from rest is not held back by it: a stopped stream starts empty.
inline constexpr int outputBufferMs = 100;

} // namespace liedolo::engine
