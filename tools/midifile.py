"""Reads the events of a standard MIDI file, for the tools that check and
trim what the generators wrote."""

import struct


class MidiError(ValueError):
    pass


def tick_seconds(division, events):
    """A function from a tick to seconds from the start, after the tempo
    changes among the events of read_events (120 per minute until the first)."""
    tempos = [(tick, int.from_bytes(payload[1][:3], "big")) for tick, _, _, status, payload in events
              if status == 0xFF and payload[0] == 0x51]

    def seconds(tick):
        total, last, tempo = 0.0, 0, 500000
        for at, value in tempos:
            if at > tick:
                break
            total += (at - last) * tempo / 1e6 / division
            last, tempo = at, value
        return total + (tick - last) * tempo / 1e6 / division
    return seconds


def read_varint(data, pos):
    """A MIDI variable-length number at pos: (value, position after it)."""
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def read_events(data):
    """(division, track_ends, events) of a MIDI file's bytes (a RIFF-wrapped
    file too). Events are (tick, track, order, status, payload), merged in
    time order, the earlier track first at the same tick: a channel message's
    payload is (data1, data2), data2 0 where it has none; a meta event's is
    (type, bytes); a system-exclusive message's its bytes. A file that is
    not MIDI or ends early raises MidiError."""
    try:
        return _read_events(data)
    except (IndexError, struct.error):
        raise MidiError("truncated file") from None


def _read_events(data):
    if data[:4] == b"RIFF" and data[8:12] == b"RMID":
        at = data.find(b"MThd")
        data = data[at:] if at >= 0 else b""
    if data[:4] != b"MThd" or len(data) < 14:
        raise MidiError("not a MIDI file")
    _, ntracks, division = struct.unpack(">HHH", data[8:14])
    pos = 8 + struct.unpack(">I", data[4:8])[0]
    events, track_ends = [], []
    for track in range(ntracks):
        if data[pos:pos + 4] != b"MTrk":
            raise MidiError("broken track chunk")
        end = pos + 8 + struct.unpack(">I", data[pos + 4:pos + 8])[0]
        p, tick, status, order = pos + 8, 0, 0, 0
        while p < end:
            delta, p = read_varint(data, p)
            tick += delta
            if data[p] & 0x80:
                status = data[p]
                p += 1
            if status == 0xFF:
                mtype = data[p]
                length, p = read_varint(data, p + 1)
                payload = (mtype, data[p:p + length])
                p += length
            elif status in (0xF0, 0xF7):
                length, p = read_varint(data, p)
                payload = data[p:p + length]
                p += length
            else:
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                payload = (data[p], data[p + 1] if size == 2 else 0)
                p += size
            events.append((tick, track, order, status, payload))
            order += 1
        track_ends.append(tick)
        pos = end
    events.sort(key=lambda e: e[:3])
    return division, track_ends, events
