"""Tests for tools/catalogue.py and tools/layout.py, the tools' readers of
content/catalogue.json and content/layout.json: run with
/usr/bin/python3 -m unittest discover -s tests/tools"""
import pathlib
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import catalogue  # noqa: E402
import layout  # noqa: E402


class Layouts(unittest.TestCase):
    def test_references_resolve_as_the_program_resolves_them(self):
        # The same document the program's reader is tested on.
        doc = {"common": {"caption": "C", "colours": {"page": "&H00C0FFC0&"}, "background": "page",
                          "design": [1000, 800], "numbers": {"rowTop": 700},
                          "elements": [{"name": "cmdEinde", "caption": "&Sluiten", "rect": [10, "rowTop", 100, 50],
                                        "points": 9}]},
               "page": {"numbers": {"frame": 20}, "origin": ["frame", "frame"], "rects": {"box": [1, 2, 3, 4]},
                        "elements": [{"like": "cmdEinde", "caption": "&Verder"}, {"name": "img", "rect": "box"},
                                     {"name": "txt", "like": "page.img", "background": "page", "points": 12}]}}
        layouts = layout.Layouts(doc)
        einde = layouts.element("page", "cmdEinde")
        self.assertEqual((einde["caption"], einde["rect"], einde["points"]), ("&Verder", (30, 720, 100, 50), 9))
        txt = layouts.element("page", "txt")
        self.assertEqual((txt["rect"], txt["background"]), ((21, 22, 3, 4), "&H00C0FFC0&"))
        for kind, name in [("page", "nergens"), ("nergens", "img")]:
            with self.assertRaises(layout.LayoutError):
                layouts.element(kind, name)

    def test_every_element_of_the_real_layout_resolves(self):
        layouts = layout.load(ROOT / "content" / "layout.json")
        for kind, body in layouts.raw.items():
            if kind == "comment":
                continue
            for element in body.get("elements", []):
                name = element.get("name") or element["like"].rpartition(".")[2]
                left, top, width, height = layouts.element(kind, name)["rect"]
                self.assertTrue(width > 0 and height > 0, (kind, name))


class Catalogue(unittest.TestCase):
    def test_files_are_read_as_the_tables_write_them(self):
        self.assertEqual(catalogue.asset_file("NormalTune", "jacob.mid"),
                         {"kind": "NormalTune", "folder": "Geluid", "name": "jacob.mid", "file": "jacob.mid"})
        self.assertEqual(catalogue.asset_file("NormalTune", "Geluid2\\island2.mid")["folder"], "Geluid2")
        # A stored trailing blank is not part of the file name.
        self.assertEqual(catalogue.asset_file("Decoration", "wandelen2.gif ")["file"], "wandelen2.gif")

    def test_the_real_catalogue_names_a_usual_folder_for_every_file(self):
        cat = catalogue.load(ROOT / "content" / "catalogue.json")
        count = 0
        for _, page in catalogue.pages(cat):
            for entry in page["entries"]:
                for f in catalogue.entry_files(entry):
                    self.assertIn(f["kind"], catalogue.USUAL_FOLDER)
                    count += 1
        self.assertGreater(count, 150)
        self.assertEqual(catalogue.background_music(cat)["folder"], "Geluid")

    def test_note_pictures_are_read_with_their_pages_and_checked(self):
        cat = catalogue.load(ROOT / "content" / "catalogue.json")
        pictures = catalogue.note_pictures(cat)
        # Each tune page its own picture; the pages are those of the last section.
        tune_pages = [page["listPage"] for page in cat["sections"][-1]["pages"]]
        self.assertEqual([page for page, _, _ in pictures], tune_pages)
        self.assertEqual(len({name for _, name, _ in pictures}), len(pictures))
        for bad in [{"name": "../noot.png", "pixels": [5, 5]}, {"name": "noot.gif", "pixels": [5, 5]},
                    {"name": "noot.png", "pixels": [5, 0]}, {"name": "noot.png", "pixels": [5]}]:
            doc = {"sections": [{"pages": [{"listPage": "frmDeuntje1", "notePicture": bad}]}]}
            with self.assertRaises(catalogue.CatalogueError, msg=bad):
                catalogue.note_pictures(doc)

    def test_a_broken_file_is_a_catalogue_error(self):
        with self.assertRaises(catalogue.CatalogueError):
            catalogue.load(ROOT / "content" / "nergens.json")


if __name__ == "__main__":
    unittest.main()
