"""Reader of content/layout.json for the tools: the screens' fixed elements
with every reference resolved, by the rules the program's reader follows.

A number written as a name is one of the kind's numbers (or common's); a
rectangle or colour written as a name is one of its rects or colours; an
element with "like" starts from the element of that name in common (or
"kind.name" in another kind) and changes what it names; a kind's "origin"
moves its elements' rectangles.
"""
import json
import pathlib


class LayoutError(Exception):
    """The layout file cannot be read or names what it does not define."""


class Layouts:
    def __init__(self, raw, source="layout.json"):
        if "common" not in raw:
            raise LayoutError("%s: the kind \"common\" is missing" % source)
        self.raw = raw
        self.source = source

    def _kind(self, kind):
        if kind not in self.raw or kind == "comment":
            raise LayoutError("%s: no screen kind %r" % (self.source, kind))
        return self.raw[kind]

    def _member(self, kind, key):
        own = self._kind(kind)
        return own[key] if key in own else self.raw["common"].get(key)

    def numbers(self, kind):
        out = dict(self.raw["common"].get("numbers", {}))
        out.update(self._kind(kind).get("numbers", {}))
        return out

    def number(self, kind, value):
        if isinstance(value, str):
            numbers = self.numbers(kind)
            if value not in numbers:
                raise LayoutError("%s: no number %r in %r or common" % (self.source, value, kind))
            return numbers[value]
        return value

    def _named(self, kind, table, name):
        for k in (kind, "common"):
            if name in self._kind(k).get(table, {}):
                return self._kind(k)[table][name]
        raise LayoutError("%s: no %s %r in %r or common" % (self.source, table[:-1], name, kind))

    def _rect(self, kind, value):
        if isinstance(value, str):
            value = self._named(kind, "rects", value)
        return tuple(self.number(kind, v) for v in value)

    def _flattened(self, element, depth=0):
        if depth > 8:
            raise LayoutError("%s: \"like\" goes round in a circle at %r" % (self.source, element))
        out = {}
        if "like" in element:
            ref = element["like"]
            kind, _, name = ref.rpartition(".")
            matches = [e for e in self._kind(kind or "common").get("elements", []) if e.get("name") == name]
            if not matches:
                raise LayoutError("%s: no element %r for \"like\"" % (self.source, ref))
            out = self._flattened(matches[0], depth + 1)
        out.update({k: v for k, v in element.items() if k != "like"})
        return out

    def _colour(self, kind, value):
        if value and not value.startswith("&H"):
            return self._named(kind, "colours", value)
        return value

    def element(self, kind, name):
        """The element as a dict: name, caption, colour, background, rect, points, bold."""
        origin = self._kind(kind).get("origin")
        dx, dy = (self.number(kind, origin[0]), self.number(kind, origin[1])) if origin else (0, 0)
        for raw in self._kind(kind).get("elements", []):
            e = self._flattened(raw)
            if e.get("name") == name:
                left, top, width, height = self._rect(kind, e["rect"])
                return {"name": name, "caption": e.get("caption", ""), "colour": self._colour(kind, e.get("colour", "")),
                        "background": self._colour(kind, e.get("background", "")), "rect": (left + dx, top + dy, width, height),
                        "points": e.get("points", 0), "bold": e.get("bold", True)}
        raise LayoutError("%s: screen kind %r has no element %r" % (self.source, kind, name))


def load(path):
    try:
        return Layouts(json.loads(pathlib.Path(path).read_text(encoding="utf-8")), str(path))
    except (OSError, ValueError) as err:
        raise LayoutError("%s: %s" % (path, err))
