#!/usr/bin/env python3
"""Builds the lyrics table compiled into the program from the W: lines of the
song sources (content/songs/*.abc, content/kind/*.abc), keyed by file stem.
Output: one C++ source with lyricsFor().

  gen_lyrics.py <songs folder>... <output.cpp>"""
import pathlib
import sys

import songsource


def lyrics_of(path):
    lines = [line.rstrip() for line in songsource.read(path).lyrics()]
    while lines and not lines[-1].strip():
        lines.pop()
    while lines and not lines[0].strip():
        lines.pop(0)
    # CR LF after every line, the last one included.
    return "".join(line + "\r\n" for line in lines)


def cpp_literal(text):
    out = []
    for ch in text.encode("utf-8"):
        if ch in (0x22, 0x5C):
            out.append("\\" + chr(ch))
        elif 0x20 <= ch < 0x7F and ch != 0x3F:  # '?' avoids trigraphs
            out.append(chr(ch))
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


def lyrics_by_stem(folders):
    """{stem: lyrics} of every source with lyrics; a stem may occur once only,
    since the catalogue finds the lyrics by stem alone."""
    found, places = {}, {}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).glob("*.abc")):
            if path.stem in places:
                sys.exit("gen_lyrics: %s and %s have the same stem" % (places[path.stem], path))
            places[path.stem] = path
            text = lyrics_of(path)
            if text:
                found[path.stem] = text
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: gen_lyrics.py <songs folder>... <output.cpp>")
    output = pathlib.Path(sys.argv[-1])
    entries = sorted(lyrics_by_stem(sys.argv[1:-1]).items())
    body = ["// Generated from the song sources by tools/gen_lyrics.py. Do not edit.",
            '#include "LyricsData.h"', "#include <map>", "",
            "namespace liedolo {", "namespace {",
            "const std::map<QString, const char *> &table()", "{",
            "    static const std::map<QString, const char *> lyrics = {"]
    for stem, text in entries:
        body.append("        {QStringLiteral(%s), %s}," % (cpp_literal(stem), cpp_literal(text)))
    body += ["    };", "    return lyrics;", "}", "} // namespace", "",
             "QString lyricsFor(const QString &stem)", "{",
             "    auto it = table().find(stem);",
             "    return it == table().end() ? QString() : QString::fromUtf8(it->second);",
             "}", "} // namespace liedolo", ""]
    new = "\n".join(body)
    if not output.exists() or output.read_text(encoding="utf-8") != new:
        output.write_text(new, encoding="utf-8")


if __name__ == "__main__":
    main()
