"""The ripper's format and profile picker: the converter's picker drawn
again for the ripper's fourteen formats (no RealMedia), under numbers of
the ripper's own. The profile labels come from the product's format.xml and
profile.xml, so each picture says exactly what its row chooses."""

import os
import xml.etree.ElementTree as ET

import skin_picker as picker
from skin_paint import P
from skin_registry import Art, GREEN_BYTES, free_of, size_is

# Format index order of the ripper (0-13); rows per format are fixed by the
# picker's layout and format.xml must agree.
FORMATS = tuple(c for c in picker.CATEGORIES if c[0] != "real")
PROFILE_COUNTS = (13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 9, 6, 8)

BACKGROUND = 600
CATEGORY_STRIPS = (601, 602)               # normal, highlighted
ARROWS = (                                  # normal, highlighted, role, width, up, base colour
    (603, 604, "profile-up", 309, True, "card"), (605, 606, "profile-down", 309, False, "card"),
    (607, 608, "category-up", 151, True, "column"), (609, 610, "category-down", 151, False, "column"),
)
STRIP_NUMBERS = tuple((611 + 2 * i, 612 + 2 * i) for i in range(len(FORMATS)))


def read_profiles(resources):
    """(name, summary) of every profile, per format, in file order."""
    formats = ET.parse(os.path.join(resources, "format.xml")).getroot()
    options = ET.parse(os.path.join(resources, "profile.xml")).getroot()
    result = []
    for index, (element, _, _) in enumerate(FORMATS):
        category = formats.find(".//" + element)
        rows = [] if category is None else [p for p in category if p.tag == "profile"]
        if len(rows) != PROFILE_COUNTS[index]:
            raise SystemExit("format.xml lists %d profiles for %s; the ripper's picker holds %d rows"
                             % (len(rows), element, PROFILE_COUNTS[index]))
        result.append([(p.get("name", ""), picker._summary(p, options)) for p in rows])
    return result


def arts(resources):
    profiles = read_profiles(resources)
    labels_h = picker.CATEGORY_ROW * len(FORMATS)
    result = [
        Art("ripper", "bitmap", BACKGROUND, "picker-background", "Profile picker background",
            picker.background(),
            "463x339, stretched over the picker (same size); category column x 1-151, profile column "
            "x 153-461", [size_is(picker.PICKER_W, picker.PICKER_H)]),
        Art("ripper", "bitmap", CATEGORY_STRIPS[0], "picker-categories", "Format labels",
            picker.category_strip(False, FORMATS),
            "145x%d: %d labels stacked, label i at y = 25 i, 25 high, in format order "
            "(iPod ... Audio); background is the category column's colour" % (labels_h, len(FORMATS)),
            [size_is(picker.CATEGORY_W, labels_h)]),
        Art("ripper", "bitmap", CATEGORY_STRIPS[1], "picker-categories-hot", "Format labels, highlighted",
            picker.category_strip(True, FORMATS),
            "145x%d: as the labels, highlighted (mouse over and checked)" % labels_h,
            [size_is(picker.CATEGORY_W, labels_h)]),
    ]
    for index, ((element, label, kind), (normal, hot)) in enumerate(zip(FORMATS, STRIP_NUMBERS)):
        n = len(profiles[index])
        for number, is_hot in ((normal, False), (hot, True)):
            result.append(Art(
                "ripper", "bitmap", number,
                "picker-%s%s" % (element.replace("_", "-"), "-hot" if is_hot else ""),
                "%s profiles%s" % (label, ", highlighted" if is_hot else ""),
                picker.profile_strip(kind, profiles[index], is_hot),
                "304x%d: %d profile labels of format %d stacked, row r at y = 48 r, 48 high, "
                "in format.xml order" % (48 * n, n, index),
                [size_is(picker.PROFILE_W, picker.PROFILE_ROW * n)]))
    for normal, hot, role, w, up, base in ARROWS:
        for number, is_hot in ((normal, False), (hot, True)):
            result.append(Art(
                "ripper", "bitmap", number, "picker-%s%s" % (role, "-hot" if is_hot else ""),
                "Picker scroll %s%s" % (role.replace("-", " "), ", pressed and mouse over" if is_hot else ""),
                picker.arrow_bar(w, up, is_hot, getattr(P, base)),
                "%dx17; covers the %s column's %s edge while it can scroll"
                % (w, "category" if w == 151 else "profile", "top" if up else "bottom"),
                [size_is(w, 17), free_of(GREEN_BYTES, "green")]))
    return result
