"""The converter's category and profile picker: its background, the label
strips its rows are cut from, and its four scroll bars. The labels come from
the product's own format.xml and profile.xml, so the pictures say exactly
what each row chooses."""

import os
import xml.etree.ElementTree as ET

import skin_glyphs as glyph
from skin_paint import (P, FONT, context, fill_rect, fit_text, hline, new_rgb, panel, text,
                        text_width, vline)
from skin_registry import Art, GREEN_BYTES, free_of, size_is

PICKER_W, PICKER_H = 463, 339
CATEGORY_W, CATEGORY_ROW = 145, 25
PROFILE_W, PROFILE_ROW = 304, 48

# Rows per category are fixed by the picker's layout; format.xml must agree.
PROFILE_COUNTS = (13, 6, 6, 6, 4, 6, 10, 7, 9, 9, 6, 38, 9, 6, 8)

CATEGORIES = (
    ("ipod", "iPod", "player"), ("iphone", "iPhone", "phone"), ("appletv", "Apple TV", "tv"),
    ("psp", "PSP", "handheld"), ("ps3", "PS3", "gamepad"), ("mobilephone", "Mobile Phone", "phone"),
    ("windowsmobile", "Windows Mobile", "phone"), ("pmp", "PMP Player", "player"),
    ("xbox", "Xbox 360", "gamepad"), ("flv", "Flash Video", "web"), ("hd", "HD Video", "hd"),
    ("real", "RealMedia", "film"), ("avi", "AVI", "film"), ("mpeg", "VCD / SVCD / DVD", "disc"),
    ("common_audio", "Audio", "note"),
)

# Profile strip numbers per category: (normal, highlighted).
STRIP_NUMBERS = ((306, 307), (270, 275), (330, 329), (296, 297), (338, 337), (334, 333),
                 (340, 339), (336, 335), (342, 341), (304, 305), (395, 394), (408, 403),
                 (404, 405), (406, 407), (332, 331))

CONTAINER_NAMES = {"psp": "MP4", "asf": "WMV", "mpg": "MPEG", "vob": "DVD VOB"}


def read_profiles(resources):
    """(name, summary) of every profile, per category, in file order."""
    formats = ET.parse(os.path.join(resources, "format.xml")).getroot()
    options = ET.parse(os.path.join(resources, "profile.xml")).getroot()
    result = []
    for index, (element, _, _) in enumerate(CATEGORIES):
        category = formats.find(".//" + element)
        rows = [] if category is None else list(category)
        if len(rows) != PROFILE_COUNTS[index]:
            raise SystemExit("format.xml lists %d profiles for %s; the picker holds %d rows"
                             % (len(rows), element, PROFILE_COUNTS[index]))
        result.append([(p.get("name", ""), _summary(p, options)) for p in rows])
    return result


def _chosen(option_set, tag):
    if option_set is None:
        return ""
    node = option_set.find(".//" + tag)
    if node is None or not node.text:
        return ""
    values = node.text.split(";")
    try:
        return values[int(node.get("default", "0"))]
    except (ValueError, IndexError):
        return ""


def _summary(profile, options):
    option_set = options.find(".//" + profile.get("datalist", "")) if profile.get("datalist") else None
    container = profile.get("format", "")
    parts = [CONTAINER_NAMES.get(container.lower(), container.upper())]
    vcodec, vsize = _chosen(option_set, "vcodec"), _chosen(option_set, "vsize")
    acodec, abitrate = _chosen(option_set, "acodec"), _chosen(option_set, "abitrate")
    if vcodec:
        parts += [vcodec, vsize, acodec]
    else:
        parts += [acodec if acodec.upper() != parts[0] else "", abitrate and abitrate + " kbps",
                  _chosen(option_set, "asample") and _chosen(option_set, "asample") + " Hz"]
    return "  \u00b7  ".join(p for p in parts if p)


# --- pictures ----------------------------------------------------------------------

def background():
    s = new_rgb(PICKER_W, PICKER_H, P.border)
    cr = context(s)
    fill_rect(cr, 1, 1, 151, PICKER_H - 2, P.column)
    vline(cr, 152, 1, PICKER_H - 1, P.card_border)
    fill_rect(cr, 153, 1, PICKER_W - 154, PICKER_H - 2, P.card)
    return s


def category_strip(hot, categories=CATEGORIES):
    s = new_rgb(CATEGORY_W, CATEGORY_ROW * len(categories), P.column)
    cr = context(s)
    for i, (_, label, kind) in enumerate(categories):
        y = i * CATEGORY_ROW
        ink, icon = P.text, P.text_muted
        if hot:
            panel(cr, 2, y + 2, CATEGORY_W - 4, CATEGORY_ROW - 4, 4, P.accent)
            ink = icon = (1, 1, 1)
        glyph.CATEGORY_GLYPHS[kind](cr, 17, y + 12.5, 15, icon)
        cr.new_path()
        text(cr, label, 31, y + 12.5, 12, ink, middle=True)
    return s


def profile_strip(kind, profiles, hot):
    s = new_rgb(PROFILE_W, PROFILE_ROW * len(profiles), P.card)
    cr = context(s)
    room = PROFILE_W - 48
    # A category with long names switches all its rows to the narrower face,
    # then a size smaller, before anything is cut; its rows stay alike.
    for family, size in ((FONT.sans, 12), (FONT.narrow, 12), (FONT.narrow, 11)):
        if all(text_width(cr, name, size, bold=True, family=family) <= room for name, _ in profiles):
            break
    for r, (name, summary) in enumerate(profiles):
        y = r * PROFILE_ROW
        if hot:
            fill_rect(cr, 0, y, PROFILE_W, PROFILE_ROW, P.hover_bottom)
            fill_rect(cr, 0, y + 4, 3, PROFILE_ROW - 8, P.accent)
            panel(cr, 9, y + 11, 26, 26, 6, P.accent)
            icon, title, sub = (1, 1, 1), P.accent_dark, P.text_muted
        else:
            hline(cr, 10, PROFILE_W - 10, y + PROFILE_ROW - 1, P.divider)
            panel(cr, 9, y + 11, 26, 26, 6, P.select_tint)
            icon, title, sub = P.accent, P.text, P.text_muted
        glyph.CATEGORY_GLYPHS[kind](cr, 22, y + 24, 16, icon)
        cr.new_path()
        text(cr, fit_text(cr, name, room, size, bold=True, family=family), 42, y + 21, size, title,
             bold=True, family=family)
        text(cr, fit_text(cr, summary, room, 11), 42, y + 38, 11, sub)
    return s


def arrow_bar(w, up, hot, base):
    s = new_rgb(w, 17, P.hover_bottom if hot else base)
    cr = context(s)
    hline(cr, 0, w, 16 if up else 0, P.divider if not hot else P.accent_soft)
    glyph.chevron(cr, w / 2.0, 8.5, 12, P.accent if hot else P.text_muted, up=up, width=1.6)
    return s


def arts(resources):
    profiles = read_profiles(resources)
    result = [
        Art("converter", "bitmap", 262, "picker-background", "Profile picker background", background(),
            "463x339, stretched over the picker (same size); category column x 1-151, profile column "
            "x 153-461", [size_is(PICKER_W, PICKER_H)]),
        Art("converter", "bitmap", 276, "picker-categories", "Category labels", category_strip(False),
            "145x375: 15 labels stacked, label i at y = 25 i, 25 high, in category order "
            "(iPod ... Audio); background is the category column's colour",
            [size_is(CATEGORY_W, 375)]),
        Art("converter", "bitmap", 277, "picker-categories-hot", "Category labels, highlighted",
            category_strip(True), "145x375: as the labels, highlighted (mouse over and checked)",
            [size_is(CATEGORY_W, 375)]),
    ]
    for index, ((element, label, kind), (normal, hot)) in enumerate(zip(CATEGORIES, STRIP_NUMBERS)):
        n = len(profiles[index])
        for number, is_hot in ((normal, False), (hot, True)):
            result.append(Art(
                "converter", "bitmap", number,
                "picker-%s%s" % (element.replace("_", "-"), "-hot" if is_hot else ""),
                "%s profiles%s" % (label, ", highlighted" if is_hot else ""),
                profile_strip(kind, profiles[index], is_hot),
                "304x%d: %d profile labels of category %d stacked, row r at y = 48 r, 48 high, "
                "in format.xml order" % (48 * n, n, index),
                [size_is(PROFILE_W, PROFILE_ROW * n)]))
    bars = ((400, 401, "category-up", 151, True, P.column), (402, 399, "category-down", 151, False, P.column),
            (281, 278, "profile-up", 309, True, P.card), (279, 280, "profile-down", 309, False, P.card))
    for normal, hot, role, w, up, base in bars:
        for number, is_hot in ((normal, False), (hot, True)):
            result.append(Art(
                "converter", "bitmap", number, "picker-%s%s" % (role, "-hot" if is_hot else ""),
                "Picker scroll %s%s" % (role.replace("-", " "), ", pressed and mouse over" if is_hot else ""),
                arrow_bar(w, up, is_hot, base),
                "%dx17; covers the %s column's %s edge while it can scroll"
                % (w, "category" if w == 151 else "profile", "top" if up else "bottom"),
                [size_is(w, 17), free_of(GREEN_BYTES, "green")]))
    return result
