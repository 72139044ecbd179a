"""One record per drawn resource, with the checks that prove the picture
keeps the promises the controls rely on (sizes, key colours, tiling)."""

from dataclasses import dataclass, field
from typing import Callable, List, Optional

from skin_paint import Pixels

GREEN_BYTES = (0, 255, 0)
MAGENTA_BYTES = (255, 0, 255)


@dataclass
class Art:
    program: str            # "converter" or "ripper"
    kind: str               # "bitmap" or "icon"
    number: int
    role: str               # file-name slug
    title: str              # what it is, for the manifest
    surface: object
    constraint: str         # what the drawing code relies on
    checks: List[Callable] = field(default_factory=list)
    small: Optional[object] = None   # 16 x 16 twin of an icon

    @property
    def size(self):
        return self.surface.get_width(), self.surface.get_height()

    def file_name(self):
        return "%03d-%s.png" % (self.number, self.role)

    def relative_path(self):
        return "%s/%ss/%s" % (self.program, self.kind, self.file_name())

    def small_relative_path(self):
        # Same number in the same folder: the loader picks an icon by width.
        return "%s/%ss/%03d-%s-16.png" % (self.program, self.kind, self.number, self.role)

    def failures(self):
        found = []
        for check in self.checks:
            problem = check(self.surface)
            if problem:
                found.append("%s %s %d: %s" % (self.program, self.kind, self.number, problem))
        return found


# --- checks ------------------------------------------------------------------

def size_is(w, h):
    def check(s):
        if (s.get_width(), s.get_height()) != (w, h):
            return "size %dx%d, wanted %dx%d" % (s.get_width(), s.get_height(), w, h)
    return check


def pixel_is(x, y, colour_bytes):
    def check(s):
        got = Pixels(s).get(x, y)[:3]
        if got != tuple(colour_bytes):
            return "pixel (%d,%d) is %s, wanted %s" % (x, y, got, tuple(colour_bytes))
    return check


def corners_are(colour_bytes):
    def check(s):
        px = Pixels(s)
        for x, y in ((0, 0), (px.w - 1, 0), (0, px.h - 1), (px.w - 1, px.h - 1)):
            if px.get(x, y)[:3] != tuple(colour_bytes):
                return "corner (%d,%d) is %s, wanted %s" % (x, y, px.get(x, y)[:3], colour_bytes)
    return check


def columns_identical(s):
    """Stretched or tiled sideways from any offset: every column the same."""
    px = Pixels(s)
    for y in range(px.h):
        first = px.get(0, y)
        for x in range(1, px.w):
            if px.get(x, y) != first:
                return "column %d differs from column 0 at row %d" % (x, y)


def rows_identical(s):
    """Tiled downwards from any offset: every row the same."""
    px = Pixels(s)
    for x in range(px.w):
        first = px.get(x, 0)
        for y in range(1, px.h):
            if px.get(x, y) != first:
                return "row %d differs from row 0 at column %d" % (y, x)


def uniform(s):
    return columns_identical(s) or rows_identical(s)


def free_of(colour_bytes, name):
    def check(s):
        px = Pixels(s)
        for y in range(px.h):
            for x in range(px.w):
                if px.get(x, y)[:3] == tuple(colour_bytes):
                    return "%s pixel at (%d,%d) would be taken for a key" % (name, x, y)
    return check


def only_colours(allowed, name):
    allowed = {tuple(c) for c in allowed}

    def check(s):
        px = Pixels(s)
        for y in range(px.h):
            for x in range(px.w):
                if px.get(x, y)[:3] not in allowed:
                    return "%s has a pixel %s at (%d,%d)" % (name, px.get(x, y)[:3], x, y)
    return check


def has_colour(colour_bytes, name):
    def check(s):
        px = Pixels(s)
        for y in range(px.h):
            for x in range(px.w):
                if px.get(x, y)[:3] == tuple(colour_bytes):
                    return None
        return "no %s pixel at all" % name
    return check


def footprint_matches(mask_surface, key_bytes):
    """The mask's white pixels are exactly the picture's non-key pixels."""
    def check(s):
        a, m = Pixels(s), Pixels(mask_surface)
        if (a.w, a.h) != (m.w, m.h):
            return "mask size differs"
        for y in range(a.h):
            for x in range(a.w):
                inside = m.get(x, y)[:3] == (255, 255, 255)
                keyed = a.get(x, y)[:3] == tuple(key_bytes)
                if inside == keyed:
                    return "mask and picture disagree at (%d,%d)" % (x, y)
    return check


def opaque_alpha_corners(s):
    """Icons: transparent corners, opaque middle."""
    px = Pixels(s)
    if px.get(0, 0)[3] != 0 or px.get(px.w - 1, px.h - 1)[3] != 0:
        return "icon corners are not transparent"
    if px.get(px.w // 2, px.h // 2)[3] != 255:
        return "icon centre is not opaque"


def _luminance(rgb_bytes):
    r, g, b = (c / 255.0 for c in rgb_bytes[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def light_at(x, y, why):
    """Black text is drawn there."""
    def check(s):
        if _luminance(Pixels(s).get(x, y)) < 0.75:
            return "pixel (%d,%d) is too dark %s" % (x, y, why)
    return check


def dark_at(x, y, why):
    """White text is drawn there."""
    def check(s):
        if _luminance(Pixels(s).get(x, y)) > 0.3:
            return "pixel (%d,%d) is too light %s" % (x, y, why)
    return check
