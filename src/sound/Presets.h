#pragma once

#include "MidiFile.h"

#include <compare>
#include <fluidsynth.h>
#include <vector>

namespace liedolo {

// One instrument of the soundfont, as a channel selects it.
struct Preset {
    int bank = 0;
    int program = 0;
    auto operator<=>(const Preset &) const = default;
};
// Sorted, each preset once.
using Presets = std::vector<Preset>;

Presets presetsInBoth(const Presets &a, const Presets &b);
Presets presetsInEither(const Presets &a, const Presets &b);
Presets presetsOnlyIn(const Presets &a, const Presets &b);

// With samples loaded when played, a pinned preset keeps its samples in
// memory whether or not a channel selects it, so that selecting it costs no
// disk access and leaving it frees nothing. Pinning loads what is not loaded
// yet; synthesizers loading the same soundfont share the samples.
void pinPresets(fluid_synth_t *synth, const Presets &presets);
void unpinPresets(fluid_synth_t *synth, const Presets &presets);

// Pins on 'player' every preset the song selects from the start of a pass to
// its end, the ones a reset selects included, and returns them. They are
// found by sending the song's programme changes, bank selects and system
// exclusive messages (no notes) to 'scout', a synthesizer with the same
// settings and soundfont, so that the synthesizer's own rules (fallbacks,
// drum channels) decide. 'scout' is left reset, holding no more than a reset
// selects; 'player' is only pinned on, never reset. (A system exclusive
// message that changes how bank selects are read outlasts its song; where
// the scout has seen other such messages than the player, a preset it finds
// wrongly is loaded when selected instead, sounding the same.)
Presets pinPresetsOfSong(fluid_synth_t *scout, const MidiSong &song, fluid_synth_t *player);

} // namespace liedolo
