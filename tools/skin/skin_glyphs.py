"""Small vector glyphs used on buttons, labels and icons. Each takes the
centre (cx, cy), a box size s in pixels and a colour; strokes scale with s
and sit on half pixels where that keeps them sharp."""

import math

from skin_paint import rrect_path


def _stroke(cr, colour, width, cap=1, join=1):
    cr.set_source_rgb(*colour) if len(colour) == 3 else cr.set_source_rgba(*colour)
    cr.set_line_width(width)
    cr.set_line_cap(cap)   # 1 = round
    cr.set_line_join(join)
    cr.stroke()


def _fill(cr, colour):
    cr.set_source_rgb(*colour) if len(colour) == 3 else cr.set_source_rgba(*colour)
    cr.fill()


def _triangle(cr, x0, y0, x1, y1, x2, y2, radius=0.0):
    if radius <= 0:
        cr.move_to(x0, y0)
        cr.line_to(x1, y1)
        cr.line_to(x2, y2)
        cr.close_path()
        return
    pts = [(x0, y0), (x1, y1), (x2, y2)]
    # Rounded corners: cut each corner with a short arc between the edges.
    for i in range(3):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % 3]
        a = _towards(p1, p0, radius)
        b = _towards(p1, p2, radius)
        if i == 0:
            cr.move_to(*a)
        else:
            cr.line_to(*a)
        cr.curve_to(p1[0], p1[1], p1[0], p1[1], *b)
    cr.close_path()


def _towards(p, q, d):
    dx, dy = q[0] - p[0], q[1] - p[1]
    n = math.hypot(dx, dy) or 1.0
    return p[0] + dx / n * d, p[1] + dy / n * d


# --- transport ---------------------------------------------------------------

def play(cr, cx, cy, s, colour):
    h = s * 0.78
    w = h * 0.88
    _triangle(cr, cx - w * 0.38, cy - h / 2, cx + w * 0.62, cy, cx - w * 0.38, cy + h / 2, s * 0.08)
    _fill(cr, colour)


def pause(cr, cx, cy, s, colour):
    h = s * 0.72
    bw = s * 0.24
    gap = s * 0.16
    for x in (cx - gap / 2 - bw, cx + gap / 2):
        rrect_path(cr, round(x), round(cy - h / 2), round(bw), round(h), s * 0.06)
        _fill(cr, colour)


def stop(cr, cx, cy, s, colour):
    e = round(s * 0.62)
    rrect_path(cr, round(cx - e / 2), round(cy - e / 2), e, e, s * 0.1)
    _fill(cr, colour)


def record(cr, cx, cy, s, colour):
    cr.arc(cx, cy, s * 0.34, 0, 2 * math.pi)
    _fill(cr, colour)


def fast_forward(cr, cx, cy, s, colour, backward=False):
    h = s * 0.62
    w = s * 0.44
    sign = -1 if backward else 1
    for off in (-w * 0.5, w * 0.5):
        bx = cx + sign * off - sign * w * 0.5
        _triangle(cr, bx, cy - h / 2, bx + sign * w, cy, bx, cy + h / 2, s * 0.05)
        _fill(cr, colour)


def skip_chapter(cr, cx, cy, s, colour, backward=False):
    """Two triangles against a bar: previous or next chapter."""
    h = s * 0.56
    w = s * 0.3
    bar = max(2.0, round(s * 0.1))
    total = 2 * w + 1 + bar
    left = cx - total / 2
    if backward:
        cr.rectangle(round(left), round(cy - h / 2), bar, round(h))
        _fill(cr, colour)
        starts = (left + bar + 1 + w, left + bar + 1 + 2 * w)
    else:
        starts = (left, left + w)
        cr.rectangle(round(left + 2 * w + 1), round(cy - h / 2), bar, round(h))
        _fill(cr, colour)
    for x in starts:
        if backward:
            _triangle(cr, x, cy - h / 2, x - w, cy, x, cy + h / 2, s * 0.04)
        else:
            _triangle(cr, x, cy - h / 2, x + w, cy, x, cy + h / 2, s * 0.04)
        _fill(cr, colour)


def frame_step(cr, cx, cy, s, colour):
    """One triangle against a bar: advance one frame."""
    h = s * 0.56
    w = s * 0.4
    bar = max(2.0, round(s * 0.1))
    left = cx - (w + 2 + bar) / 2
    _triangle(cr, left, cy - h / 2, left + w, cy, left, cy + h / 2, s * 0.05)
    _fill(cr, colour)
    cr.rectangle(round(left + w + 2), round(cy - h / 2), bar, round(h))
    _fill(cr, colour)


def eject_disc(cr, cx, cy, s, colour):
    """The eject sign: open a disc drive or folder."""
    w = s * 0.62
    _triangle(cr, cx - w / 2, cy + s * 0.06, cx, cy - s * 0.34, cx + w / 2, cy + s * 0.06, s * 0.05)
    _fill(cr, colour)
    cr.rectangle(round(cx - w / 2), round(cy + s * 0.18), round(w), max(2, round(s * 0.12)))
    _fill(cr, colour)


# --- actions -----------------------------------------------------------------

def plus(cr, cx, cy, s, colour, width=None):
    d = s * 0.36
    width = width or max(2.0, s * 0.14)
    cr.move_to(cx - d, cy)
    cr.line_to(cx + d, cy)
    cr.move_to(cx, cy - d)
    cr.line_to(cx, cy + d)
    _stroke(cr, colour, width)


def minus(cr, cx, cy, s, colour, width=None):
    d = s * 0.36
    width = width or max(2.0, s * 0.14)
    cr.move_to(cx - d, cy)
    cr.line_to(cx + d, cy)
    _stroke(cr, colour, width)


def minimise_bar(cr, cx, cy, s, colour):
    """A crisp two-pixel bar low in the box: minimise."""
    w = round(s * 0.8)
    cr.rectangle(round(cx - w / 2.0), round(cy + s * 0.2), w, 2)
    _fill(cr, colour)


def cross(cr, cx, cy, s, colour, width=None):
    d = s * 0.3
    width = width or max(1.5, s * 0.13)
    cr.move_to(cx - d, cy - d)
    cr.line_to(cx + d, cy + d)
    cr.move_to(cx + d, cy - d)
    cr.line_to(cx - d, cy + d)
    _stroke(cr, colour, width)


def check(cr, cx, cy, s, colour, width=None):
    width = width or max(1.6, s * 0.15)
    cr.move_to(cx - s * 0.32, cy + s * 0.02)
    cr.line_to(cx - s * 0.1, cy + s * 0.25)
    cr.line_to(cx + s * 0.34, cy - s * 0.24)
    _stroke(cr, colour, width)


def chevron(cr, cx, cy, s, colour, up=False, width=None):
    width = width or max(1.5, s * 0.16)
    d = s * 0.3
    sign = -1 if up else 1
    cr.move_to(cx - d, cy - sign * d * 0.5)
    cr.line_to(cx, cy + sign * d * 0.5)
    cr.line_to(cx + d, cy - sign * d * 0.5)
    _stroke(cr, colour, width)


def trash(cr, cx, cy, s, colour):
    w = s * 0.56
    top = cy - s * 0.3
    cr.move_to(cx - w / 2 - s * 0.08, top)
    cr.line_to(cx + w / 2 + s * 0.08, top)
    cr.move_to(cx - s * 0.1, top - s * 0.1)
    cr.line_to(cx + s * 0.1, top - s * 0.1)
    _stroke(cr, colour, max(1.5, s * 0.1))
    cr.move_to(cx - w / 2, top + s * 0.08)
    cr.line_to(cx - w / 2 + s * 0.05, cy + s * 0.4)
    cr.line_to(cx + w / 2 - s * 0.05, cy + s * 0.4)
    cr.line_to(cx + w / 2, top + s * 0.08)
    _stroke(cr, colour, max(1.5, s * 0.1))
    for dx in (-s * 0.1, s * 0.1):
        cr.move_to(cx + dx, top + s * 0.2)
        cr.line_to(cx + dx, cy + s * 0.28)
    _stroke(cr, colour, max(1.2, s * 0.07))


def list_remove(cr, cx, cy, s, colour):
    """A list with a minus beside its last line: remove the selected entry."""
    width = max(1.5, s * 0.1)
    for dy, right in ((-0.26, 0.36), (0.0, 0.36), (0.26, 0.02)):
        cr.move_to(cx - s * 0.38, cy + s * dy)
        cr.line_to(cx + s * right, cy + s * dy)
    _stroke(cr, colour, width)
    cr.move_to(cx + s * 0.16, cy + s * 0.26)
    cr.line_to(cx + s * 0.42, cy + s * 0.26)
    _stroke(cr, colour, width)


def info(cr, cx, cy, s, colour):
    w = max(2.0, round(s * 0.16))
    cr.rectangle(round(cx - w / 2), round(cy - s * 0.1), w, round(s * 0.42))
    _fill(cr, colour)
    cr.arc(cx, cy - s * 0.3, w * 0.62, 0, 2 * math.pi)
    _fill(cr, colour)


def question(cr, cx, cy, s, colour):
    width = max(1.8, s * 0.15)
    r = s * 0.2
    cr.arc(cx, cy - s * 0.14, r, math.pi * 1.05, math.pi * 2.35)
    cr.curve_to(cx + r * 0.2, cy + s * 0.02, cx, cy + s * 0.04, cx, cy + s * 0.16)
    _stroke(cr, colour, width, cap=0)
    cr.arc(cx, cy + s * 0.34, width * 0.62, 0, 2 * math.pi)
    _fill(cr, colour)


def exclamation(cr, cx, cy, s, colour):
    w = max(2.0, s * 0.16)
    cr.move_to(cx - w / 2, cy - s * 0.34)
    cr.line_to(cx + w / 2, cy - s * 0.34)
    cr.line_to(cx + w * 0.32, cy + s * 0.12)
    cr.line_to(cx - w * 0.32, cy + s * 0.12)
    cr.close_path()
    _fill(cr, colour)
    cr.arc(cx, cy + s * 0.3, w * 0.6, 0, 2 * math.pi)
    _fill(cr, colour)


# --- media and devices -------------------------------------------------------

def film(cr, cx, cy, s, colour):
    w, h = s * 0.84, s * 0.64
    x, y = cx - w / 2, cy - h / 2
    rrect_path(cr, x, y, w, h, s * 0.08)
    _stroke(cr, colour, max(1.3, s * 0.08))
    for k in range(4):
        px = x + w * (0.14 + k * 0.24)
        for py in (y + h * 0.16, y + h * 0.84):
            cr.rectangle(px - s * 0.04, py - s * 0.035, s * 0.08, s * 0.07)
    _fill(cr, colour)
    cr.move_to(x, y + h * 0.3)
    cr.line_to(x + w, y + h * 0.3)
    cr.move_to(x, y + h * 0.7)
    cr.line_to(x + w, y + h * 0.7)
    _stroke(cr, colour, max(1.0, s * 0.05))


def monitor(cr, cx, cy, s, colour):
    w, h = s * 0.84, s * 0.56
    x, y = cx - w / 2, cy - s * 0.4
    rrect_path(cr, x, y, w, h, s * 0.07)
    _stroke(cr, colour, max(1.3, s * 0.09))
    cr.move_to(cx - s * 0.2, cy + s * 0.36)
    cr.line_to(cx + s * 0.2, cy + s * 0.36)
    cr.move_to(cx, y + h)
    cr.line_to(cx, cy + s * 0.36)
    _stroke(cr, colour, max(1.3, s * 0.09))


def speaker(cr, cx, cy, s, colour):
    cr.move_to(cx - s * 0.42, cy - s * 0.14)
    cr.line_to(cx - s * 0.22, cy - s * 0.14)
    cr.line_to(cx + s * 0.02, cy - s * 0.36)
    cr.line_to(cx + s * 0.02, cy + s * 0.36)
    cr.line_to(cx - s * 0.22, cy + s * 0.14)
    cr.line_to(cx - s * 0.42, cy + s * 0.14)
    cr.close_path()
    _fill(cr, colour)
    for r in (s * 0.2, s * 0.36):
        cr.arc(cx + s * 0.04, cy, r, -math.pi / 4, math.pi / 4)
        _stroke(cr, colour, max(1.2, s * 0.08))


def headphones(cr, cx, cy, s, colour):
    cr.arc(cx, cy + s * 0.05, s * 0.34, math.pi, 2 * math.pi)
    _stroke(cr, colour, max(1.3, s * 0.09))
    for sx in (-1, 1):
        rrect_path(cr, cx + sx * s * 0.34 - s * 0.11, cy, s * 0.22, s * 0.36, s * 0.06)
        _fill(cr, colour)


def clock(cr, cx, cy, s, colour):
    cr.arc(cx, cy, s * 0.4, 0, 2 * math.pi)
    _stroke(cr, colour, max(1.2, s * 0.09))
    cr.move_to(cx, cy - s * 0.24)
    cr.line_to(cx, cy)
    cr.line_to(cx + s * 0.18, cy + s * 0.1)
    _stroke(cr, colour, max(1.2, s * 0.09))


def music_player(cr, cx, cy, s, colour):
    w, h = s * 0.52, s * 0.84
    rrect_path(cr, cx - w / 2, cy - h / 2, w, h, s * 0.1)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.rectangle(cx - w * 0.3, cy - h * 0.38, w * 0.6, h * 0.3)
    _fill(cr, colour)
    cr.arc(cx, cy + h * 0.2, w * 0.22, 0, 2 * math.pi)
    _stroke(cr, colour, max(1.2, s * 0.08))


def phone(cr, cx, cy, s, colour):
    w, h = s * 0.5, s * 0.86
    rrect_path(cr, cx - w / 2, cy - h / 2, w, h, s * 0.09)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.move_to(cx - s * 0.06, cy + h * 0.36)
    cr.line_to(cx + s * 0.06, cy + h * 0.36)
    _stroke(cr, colour, max(1.2, s * 0.08))


def tv(cr, cx, cy, s, colour):
    w, h = s * 0.88, s * 0.56
    rrect_path(cr, cx - w / 2, cy - h / 2 - s * 0.06, w, h, s * 0.07)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.move_to(cx - s * 0.22, cy + s * 0.36)
    cr.line_to(cx + s * 0.22, cy + s * 0.36)
    _stroke(cr, colour, max(1.2, s * 0.08))


def gamepad(cr, cx, cy, s, colour):
    w, h = s * 0.9, s * 0.5
    rrect_path(cr, cx - w / 2, cy - h / 2, w, h, h * 0.48)
    _stroke(cr, colour, max(1.2, s * 0.08))
    d = s * 0.1
    lx = cx - w * 0.24
    cr.move_to(lx - d, cy)
    cr.line_to(lx + d, cy)
    cr.move_to(lx, cy - d)
    cr.line_to(lx, cy + d)
    _stroke(cr, colour, max(1.2, s * 0.07), cap=0)
    for dx, dy in ((0.2, -0.05), (0.3, 0.06)):
        cr.arc(cx + s * dx, cy + s * dy, s * 0.05, 0, 2 * math.pi)
        _fill(cr, colour)


def handheld(cr, cx, cy, s, colour):
    w, h = s * 0.94, s * 0.46
    rrect_path(cr, cx - w / 2, cy - h / 2, w, h, h * 0.45)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.rectangle(cx - s * 0.2, cy - h * 0.28, s * 0.4, h * 0.56)
    _fill(cr, colour)


def hd_badge(cr, cx, cy, s, colour):
    w, h = s * 0.9, s * 0.62
    rrect_path(cr, cx - w / 2, cy - h / 2, w, h, s * 0.1)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.select_font_face("DejaVu Sans", 0, 1)
    cr.set_font_size(s * 0.42)
    ext = cr.text_extents("HD")
    cr.move_to(cx - ext.x_advance / 2, cy + s * 0.15)
    cr.set_source_rgb(*colour)
    cr.show_text("HD")


def music_note(cr, cx, cy, s, colour):
    cr.move_to(cx - s * 0.1, cy + s * 0.26)
    cr.line_to(cx - s * 0.1, cy - s * 0.36)
    cr.line_to(cx + s * 0.3, cy - s * 0.44)
    cr.line_to(cx + s * 0.3, cy + s * 0.16)
    _stroke(cr, colour, max(1.3, s * 0.09), cap=0, join=0)
    for x, y in ((cx - s * 0.22, cy + s * 0.28), (cx + s * 0.18, cy + s * 0.18)):
        cr.save()
        cr.translate(x, y)
        cr.scale(1.0, 0.78)
        cr.arc(0, 0, s * 0.14, 0, 2 * math.pi)
        cr.restore()
        _fill(cr, colour)


def web(cr, cx, cy, s, colour):
    r = s * 0.4
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    _stroke(cr, colour, max(1.2, s * 0.08))
    cr.save()
    cr.translate(cx, cy)
    cr.scale(0.45, 1.0)
    cr.arc(0, 0, r, 0, 2 * math.pi)
    cr.restore()
    cr.move_to(cx - r, cy)
    cr.line_to(cx + r, cy)
    _stroke(cr, colour, max(1.0, s * 0.06))


def disc(cr, cx, cy, s, colour):
    cr.arc(cx, cy, s * 0.42, 0, 2 * math.pi)
    cr.arc_negative(cx, cy, s * 0.11, 2 * math.pi, 0)
    _fill(cr, colour)


def sliders(cr, cx, cy, s, colour, knob):
    """Three adjustment sliders: settings."""
    for k, (dy, at) in enumerate(((-0.28, 0.3), (0.0, -0.2), (0.28, 0.1))):
        y = cy + s * dy
        cr.move_to(cx - s * 0.4, y)
        cr.line_to(cx + s * 0.4, y)
        _stroke(cr, colour, max(1.2, s * 0.08))
        cr.arc(cx + s * at, y, s * 0.1, 0, 2 * math.pi)
        _fill(cr, knob)
        cr.arc(cx + s * at, y, s * 0.1, 0, 2 * math.pi)
        _stroke(cr, colour, max(1.2, s * 0.07))


CATEGORY_GLYPHS = {
    "player": music_player, "phone": phone, "tv": tv, "handheld": handheld,
    "gamepad": gamepad, "web": web, "hd": hd_badge, "film": film, "note": music_note,
    "disc": disc,
}


def _starting_fresh(draw):
    """Glyphs never join a path left open by earlier drawing (text leaves
    its current point behind, and an arc would draw a line from it)."""
    def wrapper(cr, *args, **kwargs):
        cr.new_path()
        draw(cr, *args, **kwargs)
        cr.new_path()
    wrapper.__name__ = draw.__name__
    wrapper.__doc__ = draw.__doc__
    return wrapper


for _name, _value in list(globals().items()):
    if callable(_value) and not _name.startswith("_") and getattr(_value, "__module__", None) == __name__:
        globals()[_name] = _starting_fresh(_value)
CATEGORY_GLYPHS = {key: globals()[draw.__name__] for key, draw in CATEGORY_GLYPHS.items()}
