#!/usr/bin/env python3
"""The one reader of song sources (content/songs/*.abc, content/music/*.abc).

It splits a source into its parts, as every tool sees them:

  comments  the '% name: value' lines before X: (origin, picture), by name
  headers   the fields from X: up to and including K:, as (field, value, line)
  body      after K:, as (kind, text, line): 'music' lines (trailing blanks
            removed), 'w' lines (the words under the music line before them),
            'W' lines (the lyrics the player page shows), and 'field' for any
            other field, which the subset does not allow there; the text of
            w and W lines is what follows the colon, blanks included
  problems  what does not fit that shape, as (line, message); line 0 for the
            file as a whole

What the fields and the music mean is for the tools that use them
(abcsubset.py for the notes and syllables, build_assets.py for the
arrangements and sheet music, gen_lyrics.py for the lyrics). Reading never
raises on bad content: the problems say what is wrong.
"""
import dataclasses
import pathlib
import re

NOTE_LETTERS = "ABCDEFGabcdefgz"


@dataclasses.dataclass
class Source:
    path: str = ""
    text: str = ""
    comments: dict = dataclasses.field(default_factory=dict)
    headers: list = dataclasses.field(default_factory=list)
    body: list = dataclasses.field(default_factory=list)
    problems: list = dataclasses.field(default_factory=list)

    def header(self, field, default=None):
        """The value of the first header field of this name."""
        for f, value, _ in self.headers:
            if f == field:
                return value
        return default

    @property
    def has_key(self):
        return any(f == "K" for f, _, _ in self.headers)

    def music(self):
        """The music lines as (line number, text)."""
        return [(number, text) for kind, text, number in self.body if kind == "music"]

    def lyrics(self):
        """The W: lines, blanks kept."""
        return [text for kind, text, _ in self.body if kind == "W"]


def _is_field(stripped, in_header):
    """A field line 'X:...'; in the music "G:|" is a note before a repeat sign."""
    if len(stripped) < 2 or stripped[1] != ":" or not stripped[0].isalpha():
        return False
    return in_header or not (stripped[0] in NOTE_LETTERS and stripped[2:3] in ("|", ":"))


def parse(text, path=""):
    source = Source(path=str(path), text=text)
    problem = lambda line, message: source.problems.append((line, message))  # noqa: E731
    seen_x = False
    in_header = True       # before K:
    after_music = False    # w: lines belong to the music line just above them
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip("\r\n")
        stripped = line.strip()
        if not seen_x:
            if stripped.startswith("%"):
                m = re.match(r"([A-Za-z]+):\s*(.*)$", stripped.lstrip("%").strip())
                if m:
                    source.comments[m.group(1).lower()] = m.group(2).strip()
            elif stripped.startswith("X:"):
                seen_x = True
                source.headers.append(("X", stripped[2:].strip(), number))
            elif stripped:
                problem(number, "text before X: that is neither a comment nor blank: %r" % stripped[:40])
            continue
        if stripped.startswith("%%"):
            problem(number, "directive %r is outside the subset (the generators set instruments themselves)"
                    % stripped[:30])
            continue
        if not stripped or stripped.startswith("%"):
            continue
        if _is_field(stripped, in_header):
            tag, after_colon = stripped[0], line.split(":", 1)[1]
            if tag == "w":
                if in_header or not source.music():
                    problem(number, "w: line before any music line")
                elif not after_music:
                    problem(number, "w: line not directly under a music line (or under its other w: lines)")
                else:
                    source.body.append(("w", after_colon, number))
            elif tag == "W":
                source.body.append(("W", after_colon, number))
                after_music = False
            elif in_header:
                source.headers.append((tag, stripped[2:].strip(), number))
                in_header = tag != "K"
            else:
                source.body.append(("field", stripped, number))
                problem(number, "V: (more than one voice) is outside the subset" if tag == "V"
                        else "field %s: inside the music is outside the subset" % tag)
                after_music = False
            continue
        if in_header:
            problem(number, "music before K: (K: must be the last header field)")
            in_header = False
        source.body.append(("music", line.rstrip(), number))
        after_music = True
    if not seen_x:
        problem(0, "no X: line: not an ABC tune")
    return source


def read(path):
    """Reads and parses a file; one that cannot be read gives a Source with
    that problem."""
    try:
        text = pathlib.Path(path).read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as err:
        source = Source(path=str(path))
        source.problems.append((0, "cannot be read: %s" % err))
        return source
    return parse(text, path)
