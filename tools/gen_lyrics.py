#!/usr/bin/env python3
"""Builds the lyrics table compiled into the program from the W: lines of
content/songs/*.abc. Output: one C++ source with lyricsFor()."""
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


def main():
    songs_dir = pathlib.Path(sys.argv[1])
    output = pathlib.Path(sys.argv[2])
    entries = []
    for path in sorted(songs_dir.glob("*.abc")):
        text = lyrics_of(path)
        if text:
            entries.append((path.stem, text))
    body = ["// Generated from content/songs by tools/gen_lyrics.py. Do not edit.",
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
