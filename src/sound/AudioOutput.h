#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

namespace liedolo {

// Where the live engine's audio thread writes its blocks. write() blocks until
// the block is taken, which is what paces the audio thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Waits until the output can take more and says how many frames, at most
    // 'atMost' and at least one (a broken output takes any, and the next
    // write() says why), or until interrupt(), when it may say none.
    virtual int framesWanted(int atMost) = 0;
    // Any thread: a wait in framesWanted(), now or the next one, ends at once.
    virtual void interrupt() {}
    // False when the output broke down; 'error' then says why.
    virtual bool write(const float *interleaved, int frames, QString *error) = 0;
    // How many of the frames written are not yet heard, as of the last
    // write: what the server holds plus the device's own delay.
    virtual int64_t delayFrames() const { return 0; }

    // Nothing is to be played for a while: the output stops asking for
    // blocks and drops what it still holds (silence by then), so that the
    // next block after resume() is heard as soon as it is written.
    virtual void pause() {}
    virtual void resume() {}

    // How many of the frames written the server has not yet taken from the
    // stream, asked of it now (one round trip); these it can still replace.
    // -1 where that is unknown or nothing can be replaced.
    virtual int64_t replaceableFrames() { return -1; }
    // Writes in place of the last 'back' frames written, which the server has
    // not taken yet; what follows is written after these frames, as usual.
    virtual bool overwrite(int64_t back, const float *interleaved, int frames, QString *error)
    {
        (void)back;
        return write(interleaved, frames, error);
    }

    // The sound server, stereo float at 'rate', with 'bufferMs' of buffering.
    // Returns null with the reason in 'error' where there is no server or
    // device. Without 'mayStartServer' an absent server is not started for
    // us (tries after losing one should not start a server of their own).
    static std::unique_ptr<AudioOutput> openSoundServer(int rate, int bufferMs, QString *error,
                                                        bool mayStartServer = true);
    // Discards the sound but takes it at the pace of a real device, so that
    // playing still takes as long as with one.
    static std::unique_ptr<AudioOutput> openSilent(int rate);
};

} // namespace liedolo
