#include "Presets.h"

#include <algorithm>
#include <iterator>

namespace liedolo {

namespace {

int soundfontId(fluid_synth_t *synth)
{
    fluid_sfont_t *font = fluid_synth_get_sfont(synth, 0);
    return font ? fluid_sfont_get_id(font) : 0;
}

// Adds what each channel has selected now; pins it on the scout at once, so
// that a channel leaving a preset does not unload what the song needs later.
void noteSelected(fluid_synth_t *scout, Presets *found)
{
    for (int channel = 0; channel < fluid_synth_count_midi_channels(scout); ++channel) {
        fluid_preset_t *preset = fluid_synth_get_channel_preset(scout, channel);
        if (!preset)
            continue;
        const Preset p{fluid_preset_get_banknum(preset), fluid_preset_get_num(preset)};
        const auto at = std::lower_bound(found->begin(), found->end(), p);
        if (at != found->end() && *at == p)
            continue;
        found->insert(at, p);
        pinPresets(scout, {p});
    }
}

// Only the messages that choose an instrument: a bank select takes effect at
// the next programme change, a system exclusive message may reset the
// channels or make one a drum channel.
bool choosesInstrument(const MidiEvent &e)
{
    const int kind = e.status & 0xf0;
    return kind == 0xc0 || e.status == 0xf0 || (kind == 0xb0 && (e.data1 == 0 || e.data1 == 32));
}

} // namespace

Presets presetsInBoth(const Presets &a, const Presets &b)
{
    Presets out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Presets presetsInEither(const Presets &a, const Presets &b)
{
    Presets out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Presets presetsOnlyIn(const Presets &a, const Presets &b)
{
    Presets out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Presets pinPresetsOfSong(fluid_synth_t *scout, const MidiSong &song, fluid_synth_t *player)
{
    Presets found;
    noteSelected(scout, &found); // a pass starts on a reset synthesizer
    for (const MidiEvent &e : song.events) {
        if (!choosesInstrument(e))
            continue;
        const int channel = e.status & 0x0f;
        switch (e.status & 0xf0) {
        case 0xb0: fluid_synth_cc(scout, channel, e.data1, e.data2); continue;
        case 0xc0: fluid_synth_program_change(scout, channel, e.data1); break;
        default:
            fluid_synth_sysex(scout, reinterpret_cast<const char *>(song.sysex.data() + e.sysexOffset),
                              int(e.sysexLength), nullptr, nullptr, nullptr, 0);
            break;
        }
        noteSelected(scout, &found);
    }
    // Pinned on the player before the scout lets go, so that the shared
    // samples are not unloaded and loaded again in between.
    pinPresets(player, found);
    fluid_synth_system_reset(scout);
    unpinPresets(scout, found);
    return found;
}

void pinPresets(fluid_synth_t *synth, const Presets &presets)
{
    const int font = soundfontId(synth);
    for (const Preset &p : presets)
        fluid_synth_pin_preset(synth, font, p.bank, p.program);
}

void unpinPresets(fluid_synth_t *synth, const Presets &presets)
{
    const int font = soundfontId(synth);
    for (const Preset &p : presets)
        fluid_synth_unpin_preset(synth, font, p.bank, p.program);
}

} // namespace liedolo
