"""Drawing routines shared by every skin painter: colours, surfaces, crisp
shapes, text, and the three ways a bitmap meets its background (opaque over
a crop of it, keyed with pure green, or cut out with magenta)."""

import math
from types import SimpleNamespace

import cairo

# Filled by draw_skin.configure() before anything is painted, so a restyle
# only touches the palette at the top of draw_skin.py.
P = SimpleNamespace()
FONT = SimpleNamespace(sans="DejaVu Sans", narrow="Liberation Sans")

GREEN = (0.0, 1.0, 0.0)
MAGENTA = (1.0, 0.0, 1.0)
WHITE = (1.0, 1.0, 1.0)


def configure(palette, fonts):
    P.__dict__.clear()
    for name, value in palette.items():
        setattr(P, name, rgb(value) if isinstance(value, str) else value)
    FONT.sans = fonts["sans"]
    FONT.narrow = fonts["narrow"]


# --- colours -----------------------------------------------------------------

def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def byte_rgb(colour):
    return tuple(int(round(c * 255)) for c in colour)


# --- surfaces ----------------------------------------------------------------

def new_rgb(w, h, fill=None):
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    if fill is not None:
        cr = cairo.Context(s)
        cr.set_source_rgb(*fill)
        cr.paint()
    return s


def new_argb(w, h):
    return cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)


def context(surface):
    cr = cairo.Context(surface)
    opts = cairo.FontOptions()
    # Grey antialiasing with full hinting keeps small captions crisp at 1x.
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_FULL)
    opts.set_hint_metrics(cairo.HINT_METRICS_ON)
    cr.set_font_options(opts)
    return cr


def crop(surface, x, y, w, h):
    out = new_rgb(w, h)
    cr = cairo.Context(out)
    cr.set_source_surface(surface, -x, -y)
    cr.paint()
    return out


def paste(dest, src, x, y):
    cr = cairo.Context(dest)
    cr.set_source_surface(src, x, y)
    cr.paint()


# --- pixels ------------------------------------------------------------------

class Pixels:
    """Direct access to a surface's pixels as (r, g, b, a) bytes."""

    def __init__(self, surface):
        surface.flush()
        self.surface = surface
        self.data = surface.get_data()
        self.stride = surface.get_stride()
        self.w = surface.get_width()
        self.h = surface.get_height()
        self.alpha = surface.get_format() == cairo.FORMAT_ARGB32

    def get(self, x, y):
        i = y * self.stride + x * 4
        b, g, r, a = self.data[i], self.data[i + 1], self.data[i + 2], self.data[i + 3]
        return r, g, b, (a if self.alpha else 255)

    def set(self, x, y, r, g, b, a=255):
        i = y * self.stride + x * 4
        self.data[i:i + 4] = bytes((b, g, r, a))

    def done(self):
        self.surface.mark_dirty()


# --- crisp shapes ------------------------------------------------------------

def fill_rect(cr, x, y, w, h, colour):
    cr.set_source_rgb(*colour)
    cr.rectangle(x, y, w, h)
    cr.fill()


def rrect_path(cr, x, y, w, h, r):
    """Rounded rectangle; r is one radius or (top-left, top-right,
    bottom-right, bottom-left)."""
    if not isinstance(r, (tuple, list)):
        r = (r, r, r, r)
    tl, tr, br, bl = (max(0.0, min(v, w / 2.0, h / 2.0)) for v in r)
    cr.new_sub_path()
    cr.move_to(x + tl, y)
    cr.line_to(x + w - tr, y)
    if tr:
        cr.arc(x + w - tr, y + tr, tr, -math.pi / 2, 0)
    cr.line_to(x + w, y + h - br)
    if br:
        cr.arc(x + w - br, y + h - br, br, 0, math.pi / 2)
    cr.line_to(x + bl, y + h)
    if bl:
        cr.arc(x + bl, y + h - bl, bl, math.pi / 2, math.pi)
    cr.line_to(x, y + tl)
    if tl:
        cr.arc(x + tl, y + tl, tl, math.pi, 3 * math.pi / 2)
    cr.close_path()


def _inset_radius(r, d):
    if isinstance(r, (tuple, list)):
        return tuple(max(0.0, v - d) for v in r)
    return max(0.0, r - d)


def set_fill(cr, fill, x, y, h):
    """fill is a colour or a list of (offset, colour) stops running top to
    bottom over [y, y + h]."""
    if isinstance(fill, list):
        g = cairo.LinearGradient(0, y, 0, y + h)
        for offset, colour in fill:
            g.add_color_stop_rgb(offset, *colour)
        cr.set_source(g)
    else:
        cr.set_source_rgb(*fill)


def panel(cr, x, y, w, h, r, fill, border=None, width=1):
    """A rounded panel with an inside 1-px (or wider) border: the border is
    the ring between the outer and the inset shape, so it stays crisp."""
    if border is not None:
        cr.set_source_rgb(*border)
        rrect_path(cr, x, y, w, h, r)
        cr.fill()
        x, y, w, h, r = x + width, y + width, w - 2 * width, h - 2 * width, _inset_radius(r, width)
    set_fill(cr, fill, x, y, h)
    rrect_path(cr, x, y, w, h, r)
    cr.fill()


def vgradient(cr, x, y, w, h, stops):
    set_fill(cr, stops, x, y, h)
    cr.rectangle(x, y, w, h)
    cr.fill()


def hline(cr, x0, x1, y, colour):
    fill_rect(cr, x0, y, x1 - x0, 1, colour)


def vline(cr, x, y0, y1, colour):
    fill_rect(cr, x, y0, 1, y1 - y0, colour)


# --- text --------------------------------------------------------------------

def set_font(cr, size, bold=False, family=None):
    cr.select_font_face(family or FONT.sans, cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)


def text_width(cr, s, size, bold=False, family=None):
    set_font(cr, size, bold, family)
    return cr.text_extents(s).x_advance


def text(cr, s, x, y, size, colour, bold=False, family=None, align="left", middle=False):
    """Draws s with its baseline at y, or centred on y when middle is set;
    x is the left edge, the centre or the right edge by align. Positions are
    snapped to whole pixels so hinted glyphs land on the grid."""
    set_font(cr, size, bold, family)
    advance = cr.text_extents(s).x_advance
    if align == "center":
        x -= advance / 2.0
    elif align == "right":
        x -= advance
    if middle:
        ascent, descent = cr.font_extents()[0:2]
        y = y + (ascent - descent) / 2.0
    cr.set_source_rgb(*colour)
    cr.move_to(round(x), round(y))
    cr.show_text(s)
    return advance


def fit_text(cr, s, max_width, size, bold=False, family=None):
    """s shortened with an ellipsis until it fits max_width."""
    if text_width(cr, s, size, bold, family) <= max_width:
        return s
    while s and text_width(cr, s + "\u2026", size, bold, family) > max_width:
        s = s[:-1]
    return s.rstrip() + "\u2026"


def colour_at(surface, x, y):
    """The colour of one pixel, as cairo floats."""
    r, g, b, _ = Pixels(surface).get(x, y)
    return (r / 255.0, g / 255.0, b / 255.0)


# --- how a bitmap meets its background ---------------------------------------

def opaque_over(background, x, y, w, h, paint):
    """A bitmap drawn opaque at (x, y): it starts as the background under
    that place, so its unpainted parts blend in seamlessly."""
    out = crop(background, x, y, w, h)
    paint(context(out), w, h)
    return out


def opaque_on(colour, w, h, paint):
    out = new_rgb(w, h, colour)
    paint(context(out), w, h)
    return out


def green_keyed(background, x, y, w, h, paint):
    """A bitmap shown with pure green as its transparent colour. The art is
    blended over the background it will sit on, so antialiased edges carry
    no green fringe; only pixels the art leaves untouched become green."""
    layer = new_argb(w, h)
    paint(context(layer), w, h)
    out = crop(background, x, y, w, h)
    cr = cairo.Context(out)
    cr.set_source_surface(layer, 0, 0)
    cr.paint()
    art, px = Pixels(layer), Pixels(out)
    for j in range(h):
        for i in range(w):
            if art.get(i, j)[3] == 0:
                px.set(i, j, 0, 255, 0)
    px.done()
    return out


def shape_mask(face, w, h, inside_test):
    """A two-colour mask: white inside the shape, magenta outside."""
    out = new_rgb(w, h)
    src, px = Pixels(face), Pixels(out)
    for j in range(h):
        for i in range(w):
            if inside_test(src.get(i, j)):
                px.set(i, j, 255, 255, 255)
            else:
                px.set(i, j, 255, 0, 255)
    px.done()
    return out


def path_mask(w, h, path):
    """Mask of a path: white where the path covers at least half a pixel."""
    cover = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    cr = cairo.Context(cover)
    path(cr)
    cr.fill()
    cover.flush()
    data, stride = cover.get_data(), cover.get_stride()
    out = new_rgb(w, h)
    px = Pixels(out)
    for j in range(h):
        for i in range(w):
            if data[j * stride + i] >= 128:
                px.set(i, j, 255, 255, 255)
            else:
                px.set(i, j, 255, 0, 255)
    px.done()
    return out


def cut_magenta(surface, path):
    """Window outlines are built from the pixels that are not magenta, so
    everything outside the path (by at least half a pixel) becomes magenta."""
    w, h = surface.get_width(), surface.get_height()
    cover = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    cr = cairo.Context(cover)
    path(cr)
    cr.fill()
    cover.flush()
    data, stride = cover.get_data(), cover.get_stride()
    px = Pixels(surface)
    for j in range(h):
        row = j * stride
        for i in range(w):
            if data[row + i] < 128:
                px.set(i, j, 255, 0, 255)
    px.done()
    return surface
