#!/usr/bin/python3
"""Writes a soundfont holding only the instruments the program's MIDI files use.

The player keeps the samples of its soundfont's instruments in memory; a
General MIDI soundfont is about 140 MiB of samples, of which the songs use a
small part. This tool reads every MIDI file under the given folders, works out
which presets (bank, program, drum kit) the synthesizer selects for the
channels that play notes, resolving them the way the synthesizer does, and
copies exactly those presets, their instruments and their samples into a new
soundfont. Nothing is changed on the way (generators, modulators, sample data
and loop points are copied as they are) but where each sample's header says
it ends, written for the player's loading of samples when needed (see
loaded_end), so every file sounds the same with the trimmed soundfont as with
the full one loaded at once.

  trim_soundfont.py --soundfont FluidR3_GM.sf2 --midi-dir app --out app/Instrumenten/liedolo.sf2
"""

import argparse
import pathlib
import struct
import sys

import midifile

DRUM_CHANNEL = 9
DRUM_BANK = 128
MIDI_SUFFIXES = {".mid", ".midi", ".kar", ".rmi"}

# Generator numbers that point at another record.
GEN_INSTRUMENT = 41
GEN_SAMPLE_ID = 53
GEN_KEY_RANGE = 43
GEN_VEL_RANGE = 44

# Record sizes of the preset, instrument and sample tables.
PHDR, BAG, MOD, GEN, INST, SHDR = 38, 4, 10, 4, 22, 46
# Samples are followed by this many frames that belong to no sample.
SAMPLE_GUARD_FRAMES = 46
SAMPLE_ROM = 0x8000


class TrimError(Exception):
    pass


# ------------------------------------------------------------------ MIDI files


def selections(data):
    """(bank, program, is_drum, key, velocity) of every note played, with the
    preset its channel holds then. Every pass starts from a reset: bank 0
    program 0, and the standard drum kit on the drum channel."""
    bank = [0] * 16
    current = [(DRUM_BANK if c == DRUM_CHANNEL else 0, 0) for c in range(16)]
    used = set()
    for _, _, _, status, payload in midifile.read_events(data)[2]:
        if status >= 0xF0:
            continue
        d1, d2 = payload
        kind, channel = status & 0xF0, status & 0x0F
        drum = channel == DRUM_CHANNEL
        if kind == 0xB0 and d1 == 0:
            bank[channel] = d2
        elif kind == 0xC0:
            current[channel] = (DRUM_BANK if drum else bank[channel], d1)
        elif kind == 0x90 and d2 > 0:
            used.add(current[channel] + (drum, d1, d2))
    return used


def resolve(presets, bank, program, drum):
    """The preset the synthesizer falls back on as it does for a missing one:
    the standard kit for drums, the same program of bank 0 for the rest."""
    if (bank, program) in presets:
        return bank, program
    if drum:
        return (DRUM_BANK, 0) if (DRUM_BANK, 0) in presets else None
    if (0, program) in presets:
        return 0, program
    return None


# ------------------------------------------------------------------ soundfont


def loaded_end(start, end):
    """The end a sample's header gives, so that the player reads exactly its frames.

    The player loads each sample when an instrument needing it is chosen, and
    then reads the guard frames after it as part of the sample: the header
    gives an end that many frames earlier, so that it reads the sample's own
    frames and plays them as the full soundfont's. A sample no longer than
    its guard keeps its end."""
    return end - SAMPLE_GUARD_FRAMES if end - start > SAMPLE_GUARD_FRAMES else end


def chunks(data, start, end):
    """(id, payload start, payload end) of the chunks between start and end."""
    out = []
    pos = start
    while pos + 8 <= end:
        cid = data[pos:pos + 4]
        size = struct.unpack("<I", data[pos + 4:pos + 8])[0]
        out.append((cid, pos + 8, pos + 8 + size))
        pos += 8 + size + (size & 1)
    return out


def lists(data):
    if data[:4] != b"RIFF" or data[8:12] != b"sfbk":
        raise TrimError("not a soundfont")
    found = {}
    for cid, start, end in chunks(data, 12, len(data)):
        if cid == b"LIST":
            found[data[start:start + 4]] = (start + 4, end)
    for name in (b"INFO", b"sdta", b"pdta"):
        if name not in found:
            raise TrimError("soundfont without its %s list" % name.decode())
    return found


def records(payload, size):
    return [payload[i:i + size] for i in range(0, len(payload) - len(payload) % size, size)]


class SoundFont:
    def __init__(self, data):
        self.data = data
        found = lists(data)
        self.info = data[found[b"INFO"][0] - 12:found[b"INFO"][1]]
        sdta = {cid: data[s:e] for cid, s, e in chunks(data, *found[b"sdta"])}
        self.smpl = sdta.get(b"smpl", b"")
        self.sm24 = sdta.get(b"sm24")
        pdta = {cid: data[s:e] for cid, s, e in chunks(data, *found[b"pdta"])}
        try:
            self.phdr = records(pdta[b"phdr"], PHDR)
            self.pbag = records(pdta[b"pbag"], BAG)
            self.pmod = records(pdta[b"pmod"], MOD)
            self.pgen = records(pdta[b"pgen"], GEN)
            self.inst = records(pdta[b"inst"], INST)
            self.ibag = records(pdta[b"ibag"], BAG)
            self.imod = records(pdta[b"imod"], MOD)
            self.igen = records(pdta[b"igen"], GEN)
            self.shdr = records(pdta[b"shdr"], SHDR)
        except KeyError as missing:
            raise TrimError("soundfont without its %s table" % missing.args[0].decode())

    def presets(self):
        """(bank, program) -> index of the first preset header that has it."""
        out = {}
        for i, rec in enumerate(self.phdr[:-1]):
            program, bank = struct.unpack("<HH", rec[20:24])
            out.setdefault((bank, program), i)
        return out


def zones(headers, bags, index, bag_at):
    """Bag index range of header 'index' (each header's bags end where the next one's begin)."""
    return range(struct.unpack("<H", headers[index][bag_at:bag_at + 2])[0],
                 struct.unpack("<H", headers[index + 1][bag_at:bag_at + 2])[0])


def zone_generators(bags, gens, b):
    gen0 = struct.unpack("<H", bags[b][:2])[0]
    gen1 = struct.unpack("<H", bags[b + 1][:2])[0]
    return [struct.unpack("<HH", g) for g in gens[gen0:gen1]]


def zone_notes(generators, link_gen, notes):
    """The (key, velocity) pairs of 'notes' that sound through this zone:
    none for a zone that links to nothing (a global zone's settings apply
    to the others and are kept with them), the ones inside its ranges else."""
    values = dict(generators)
    if link_gen not in values:
        return None
    key_lo, key_hi = values.get(GEN_KEY_RANGE, 0x7F00) & 0xFF, values.get(GEN_KEY_RANGE, 0x7F00) >> 8
    vel_lo, vel_hi = values.get(GEN_VEL_RANGE, 0x7F00) & 0xFF, values.get(GEN_VEL_RANGE, 0x7F00) >> 8
    return {(k, v) for k, v in notes if key_lo <= k <= key_hi and vel_lo <= v <= vel_hi}


def sounding_zones(bags, gens, bag_range, link_gen, notes):
    """Zones that sound for some of 'notes' (with the notes each gets) and
    zones that link to nothing; the synthesizer starts a voice for every zone
    whose ranges hold the note, so the others never sound for these songs."""
    kept = []
    for b in bag_range:
        generators = zone_generators(bags, gens, b)
        reached = zone_notes(generators, link_gen, notes)
        if reached is None or reached:
            kept.append((b, dict(generators).get(link_gen), reached))
    return kept


def copy_zones(bags, gens, mods, bag_range, remap_gen, remap):
    """The zones of one header with their generators and modulators; the
    generator 'remap_gen' gets its value replaced through 'remap'."""
    out_bags, out_gens, out_mods = [], [], []
    for b in bag_range:
        gen0, mod0 = struct.unpack("<HH", bags[b])
        gen1, mod1 = struct.unpack("<HH", bags[b + 1])
        out_bags.append((len(out_gens), len(out_mods)))
        for g in gens[gen0:gen1]:
            oper, amount = struct.unpack("<HH", g)
            if oper == remap_gen:
                g = struct.pack("<HH", oper, remap[amount])
            out_gens.append(g)
        out_mods.extend(mods[mod0:mod1])
    return out_bags, out_gens, out_mods


def chunk(cid, payload):
    return cid + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) & 1 else b"")


def list_chunk(kind, body):
    return chunk(b"LIST", kind + body)


def table(rows, terminal):
    return b"".join(rows) + terminal


def trim(font, keep):
    """A soundfont of the presets of 'font' at the indexes that 'keep' maps
    to the (key, velocity) pairs played on them, with only the zones and
    samples those notes sound."""
    preset_zones = {p: sounding_zones(font.pbag, font.pgen, zones(font.phdr, font.pbag, p, 24), GEN_INSTRUMENT, notes)
                    for p, notes in keep.items()}
    inst_notes = {}
    for kept in preset_zones.values():
        for _, inst, reached in kept:
            if inst is not None:
                inst_notes.setdefault(inst, set()).update(reached)
    instruments = sorted(inst_notes)
    inst_zones = {i: sounding_zones(font.ibag, font.igen, zones(font.inst, font.ibag, i, 20), GEN_SAMPLE_ID,
                                    inst_notes[i]) for i in instruments}
    samples = {sample for kept in inst_zones.values() for _, sample, _ in kept if sample is not None}
    # Stereo samples name their other half; it comes along.
    pending = list(samples)
    while pending:
        link, kind = struct.unpack("<HH", font.shdr[pending.pop()][42:46])
        if kind & 0x0E and not kind & SAMPLE_ROM and link not in samples and link < len(font.shdr) - 1:
            samples.add(link)
            pending.append(link)
    samples = sorted(samples)
    sample_map = {old: new for new, old in enumerate(samples)}
    inst_map = {old: new for new, old in enumerate(instruments)}

    # Sample data: each sample's frames and the guard frames after them, as they were.
    smpl, sm24, shdr = bytearray(), bytearray(), []
    total_frames = len(font.smpl) // 2
    for old in samples:
        rec = font.shdr[old]
        start, end, loop_start, loop_end = struct.unpack("<IIII", rec[20:36])
        rate, pitch, correction, link, kind = struct.unpack("<IBbHH", rec[36:46])
        if kind & SAMPLE_ROM:
            raise TrimError("ROM samples are not supported")
        if not start <= end <= total_frames:
            raise TrimError("sample %d lies outside the sample data" % old)
        copy_end = min(end + SAMPLE_GUARD_FRAMES, total_frames)
        base = len(smpl) // 2
        smpl += font.smpl[2 * start:2 * copy_end]
        smpl += bytes(2 * (SAMPLE_GUARD_FRAMES - (copy_end - end)))
        if font.sm24 is not None:
            sm24 += font.sm24[start:copy_end] + bytes(SAMPLE_GUARD_FRAMES - (copy_end - end))
        shift = base - start
        new_link = sample_map.get(link, 0) if kind & 0x0E else link
        shdr.append(rec[:20] + struct.pack("<IIII", start + shift, loaded_end(start, end) + shift,
                                           loop_start + shift, loop_end + shift)
                    + struct.pack("<IBbHH", rate, pitch, correction, new_link, kind))

    inst_rows, ibag, igen, imod = [], [], [], []
    for old in instruments:
        bags, gens, mods = copy_zones(font.ibag, font.igen, font.imod, [b for b, _, _ in inst_zones[old]],
                                      GEN_SAMPLE_ID, sample_map)
        inst_rows.append(font.inst[old][:20] + struct.pack("<H", len(ibag)))
        ibag += [struct.pack("<HH", g + len(igen), m + len(imod)) for g, m in bags]
        igen += gens
        imod += mods

    phdr, pbag, pgen, pmod = [], [], [], []
    for old in sorted(keep):
        bags, gens, mods = copy_zones(font.pbag, font.pgen, font.pmod, [b for b, _, _ in preset_zones[old]],
                                      GEN_INSTRUMENT, inst_map)
        rec = font.phdr[old]
        phdr.append(rec[:24] + struct.pack("<H", len(pbag)) + rec[26:])
        pbag += [struct.pack("<HH", g + len(pgen), m + len(pmod)) for g, m in bags]
        pgen += gens
        pmod += mods

    pdta = b"".join([
        chunk(b"phdr", table(phdr, b"EOP".ljust(24, b"\0") + struct.pack("<H", len(pbag)) + bytes(12))),
        chunk(b"pbag", table(pbag, struct.pack("<HH", len(pgen), len(pmod)))),
        chunk(b"pmod", table(pmod, bytes(MOD))),
        chunk(b"pgen", table(pgen, bytes(GEN))),
        chunk(b"inst", table(inst_rows, b"EOI".ljust(20, b"\0") + struct.pack("<H", len(ibag)))),
        chunk(b"ibag", table(ibag, struct.pack("<HH", len(igen), len(imod)))),
        chunk(b"imod", table(imod, bytes(MOD))),
        chunk(b"igen", table(igen, bytes(GEN))),
        chunk(b"shdr", table(shdr, b"EOS".ljust(20, b"\0") + bytes(SHDR - 20))),
    ])
    sdta = chunk(b"smpl", bytes(smpl)) + (chunk(b"sm24", bytes(sm24)) if font.sm24 is not None else b"")
    body = b"sfbk" + font.info + list_chunk(b"sdta", sdta) + list_chunk(b"pdta", pdta)
    return chunk(b"RIFF", body), len(instruments), len(samples)


def midi_files(folders):
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix.lower() in MIDI_SUFFIXES and path.is_file():
                yield path


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--soundfont", required=True, type=pathlib.Path, help="the full General MIDI soundfont")
    ap.add_argument("--midi-dir", required=True, action="append", type=pathlib.Path,
                    help="a folder whose MIDI files (searched recursively) are to sound")
    ap.add_argument("--out", required=True, type=pathlib.Path)
    args = ap.parse_args()
    try:
        font = SoundFont(args.soundfont.read_bytes())
        presets = font.presets()
        wanted = {}
        files = list(midi_files(args.midi_dir))
        if not files:
            raise TrimError("no MIDI files under %s" % ", ".join(map(str, args.midi_dir)))
        for path in files:
            try:
                used = selections(path.read_bytes())
            except midifile.MidiError as e:
                raise TrimError("%s: %s" % (path, e))
            for bank, program, drum, key, velocity in used:
                found = resolve(presets, bank, program, drum)
                if found is None:
                    raise TrimError("%s: bank %d program %d is not in %s" % (path, bank, program, args.soundfont))
                wanted.setdefault(found, set()).add((key, velocity))
        data, ninst, nsamples = trim(font, {presets[p]: notes for p, notes in wanted.items()})
    except (OSError, TrimError) as e:
        print("trim_soundfont: %s" % e, file=sys.stderr)
        return 1
    args.out.parent.mkdir(parents=True, exist_ok=True)
    tmp = args.out.with_suffix(".tmp")
    tmp.write_bytes(data)
    tmp.replace(args.out)
    melodic = sorted(p for b, p in wanted if b != DRUM_BANK)
    kits = sorted(p for b, p in wanted if b == DRUM_BANK)
    print("trim_soundfont: %d MIDI files; programs %s, drum kits %s; %d instruments, %d samples, %.1f MiB"
          % (len(files), melodic, kits, ninst, nsamples, len(data) / 2**20))
    return 0


if __name__ == "__main__":
    sys.exit(main())
