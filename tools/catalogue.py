"""Reader of content/catalogue.json for the tools: the sections, pages and
songs the program shows, with their files.

A file is written as the content tables write it: a bare name lies in the
usual folder of its kind, "Folder\\name" in the folder named. A stored name
may end in a blank that is not part of the file name.
"""
import json
import pathlib

USUAL_FOLDER = {
    "Picture": "Beeld", "SheetMusic": "Beeld2", "Decoration": "Beeld3",
    "NormalTune": "Geluid", "ExtraTune": "Geluid2", "SungVersion": "Geluid3",
    "Tune": "Geluid4", "KindTune": "Geluid6", "BackgroundMusic": "Geluid",
}


class CatalogueError(Exception):
    """The catalogue file cannot be read or lacks what a tool needs."""


def load(path):
    try:
        return json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError) as err:
        raise CatalogueError("%s: %s" % (path, err))


def asset_file(kind, cell):
    """A stored file as {kind, folder, name (as stored), file (on disk)}."""
    folder, sep, name = cell.partition("\\")
    if not sep:
        folder, name = USUAL_FOLDER[kind], cell
    return {"kind": kind, "folder": folder, "name": name, "file": name.rstrip(" ")}


def pages(catalogue):
    """Every page with its section, in catalogue order."""
    for section in catalogue.get("sections", []):
        for page in section.get("pages", []):
            yield section, page


def entry_files(entry):
    return [asset_file(kind, cell) for kind, cell in entry.get("files", {}).items()]


def decoration(page):
    cell = page.get("decoration")
    return asset_file("Decoration", cell) if cell and cell.strip() else None


def player_picture_box(page):
    """The (left, top, width, height) of the player page's picture, or None."""
    player = page.get("player")
    return tuple(player["picture"]) if player and "picture" in player else None


def background_music(catalogue):
    cell = catalogue.get("backgroundMusic")
    return asset_file("BackgroundMusic", cell) if cell else None


def start_picture(catalogue):
    cell = catalogue.get("startPicture")
    return asset_file("Decoration", cell) if cell else None


def note_pictures(catalogue):
    """The note pictures of the pages that carry one, in catalogue order: a
    list of (page, file name, (width, height) in pixels as shown)."""
    out = []
    for _, page in pages(catalogue):
        picture = page.get("notePicture")
        if not picture:
            continue
        name, size = picture.get("name"), picture.get("pixels")
        if not isinstance(name, str) or not name.endswith(".png") or "/" in name or "\\" in name:
            raise CatalogueError("page %s: the note picture's name %r is not a plain .png file name"
                                 % (page.get("listPage"), name))
        if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, int) and v > 0 for v in size)):
            raise CatalogueError("page %s: the note picture's pixels %r are not two positive numbers"
                                 % (page.get("listPage"), size))
        out.append((page.get("listPage"), name, tuple(size)))
    return out
