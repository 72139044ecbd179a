"""Icons: the two programs' window icons, the message box icons and the
power-off check box. 32 x 32 (and 16 x 16 where a small one is needed),
with alpha."""

import math

import cairo

import skin_glyphs as glyph
from skin_paint import P, context, mix, new_argb, rrect_path
from skin_registry import Art, opaque_alpha_corners, size_is


def _badge_square(cr, size, top, bottom, border):
    inset = 1.0 if size >= 32 else 0.5
    r = size * 0.22
    g = cairo.LinearGradient(0, 0, 0, size)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    rrect_path(cr, inset, inset, size - 2 * inset, size - 2 * inset, r)
    cr.set_source(g)
    cr.fill_preserve()
    cr.set_source_rgba(*border, 0.9)
    cr.set_line_width(1.0)
    cr.stroke()


def converter_app_icon(size):
    s = new_argb(size, size)
    cr = context(s)
    _badge_square(cr, size, P.accent_light, P.accent_dark, P.accent_dark)
    c = size / 2.0
    if size < 24:
        # Too small for the arrows: the play sign alone keeps it readable.
        glyph.play(cr, c + size * 0.04, c, size * 0.62, (1, 1, 1))
        return s
    # Two arrows chasing each other around a play triangle: convert a video.
    r = size * 0.3
    width = max(1.6, size * 0.075)
    cr.set_source_rgb(1, 1, 1)
    cr.set_line_width(width)
    cr.set_line_cap(1)
    for start in (math.radians(-60), math.radians(120)):
        cr.arc(c, c, r, start, start + math.radians(130))
        cr.stroke()
        end = start + math.radians(130)
        ex, ey = c + r * math.cos(end), c + r * math.sin(end)
        tx, ty = -math.sin(end), math.cos(end)   # direction of travel
        nx, ny = math.cos(end), math.sin(end)
        a = size * 0.12
        cr.move_to(ex + tx * a, ey + ty * a)
        cr.line_to(ex + nx * a * 0.75, ey + ny * a * 0.75)
        cr.line_to(ex - nx * a * 0.75, ey - ny * a * 0.75)
        cr.close_path()
        cr.fill()
    glyph.play(cr, c + size * 0.02, c, size * 0.34, (1, 1, 1))
    return s


def ripper_app_icon(size):
    s = new_argb(size, size)
    cr = context(s)
    _badge_square(cr, size, P.slate_light, P.slate_dark, P.slate_border)
    c = size / 2.0
    r = size * 0.34
    g = cairo.LinearGradient(c - r, c - r, c + r, c + r)
    g.add_color_stop_rgb(0, *P.disc_light)
    g.add_color_stop_rgb(0.5, *P.disc_mid)
    g.add_color_stop_rgb(1, *P.disc_light)
    cr.arc(c, c - size * 0.03, r, 0, 2 * math.pi)
    cr.arc_negative(c, c - size * 0.03, r * 0.22, 2 * math.pi, 0)
    cr.set_source(g)
    cr.fill()
    cr.arc(c, c - size * 0.03, r * 0.42, 0, 2 * math.pi)
    cr.set_source_rgba(*P.accent_light, 0.85)
    cr.set_line_width(max(1.0, size * 0.05))
    cr.stroke()
    # A down arrow in the corner: the disc's titles go to files.
    bx, by, br = size * 0.73, size * 0.73, size * 0.21
    cr.arc(bx, by, br, 0, 2 * math.pi)
    cr.set_source_rgb(*P.accent)
    cr.fill()
    cr.set_source_rgb(1, 1, 1)
    cr.set_line_width(max(1.3, size * 0.06))
    cr.set_line_cap(1)
    cr.set_line_join(1)
    cr.move_to(bx, by - br * 0.55)
    cr.line_to(bx, by + br * 0.45)
    cr.move_to(bx - br * 0.45, by + br * 0.05)
    cr.line_to(bx, by + br * 0.5)
    cr.line_to(bx + br * 0.45, by + br * 0.05)
    cr.stroke()
    return s


def _circle_badge(cr, size, colour):
    c = size / 2.0
    g = cairo.LinearGradient(0, 0, 0, size)
    g.add_color_stop_rgb(0, *mix(colour, (1, 1, 1), 0.18))
    g.add_color_stop_rgb(1, *mix(colour, (0, 0, 0), 0.1))
    cr.arc(c, c, c - 1.5, 0, 2 * math.pi)
    cr.set_source(g)
    cr.fill_preserve()
    cr.set_source_rgb(*mix(colour, (0, 0, 0), 0.22))
    cr.set_line_width(1.0)
    cr.stroke()


def message_icon(kind, size=32):
    s = new_argb(size, size)
    cr = context(s)
    c = size / 2.0
    if kind == "warning":
        # A rounded triangle reads as a warning in every style.
        h = size * 0.84
        top = (size - h) / 2.0 + 0.5
        glyph._triangle(cr, c, top, size - 1.5, top + h, 1.5, top + h, size * 0.12)
        g = cairo.LinearGradient(0, 0, 0, size)
        g.add_color_stop_rgb(0, *mix(P.warning, (1, 1, 1), 0.2))
        g.add_color_stop_rgb(1, *P.warning)
        cr.set_source(g)
        cr.fill_preserve()
        cr.set_source_rgb(*mix(P.warning, (0, 0, 0), 0.25))
        cr.set_line_width(1.0)
        cr.stroke()
        glyph.exclamation(cr, c, c + size * 0.1, size * 0.62, P.warning_ink)
        return s
    colour = {"error": P.danger, "question": P.accent, "information": P.accent}[kind]
    _circle_badge(cr, size, colour)
    white = (1, 1, 1)
    if kind == "error":
        glyph.cross(cr, c, c, size * 0.8, white, width=size * 0.1)
    elif kind == "question":
        glyph.question(cr, c, c + size * 0.01, size * 0.7, white)
    else:
        glyph.info(cr, c, c + size * 0.04, size * 0.7, white)
    return s


def check_box_icon(checked):
    s = new_argb(16, 16)
    cr = context(s)
    if checked:
        rrect_path(cr, 1, 1, 14, 14, 3)
        cr.set_source_rgb(*P.accent_dark)
        cr.fill()
        rrect_path(cr, 2, 2, 12, 12, 2)
        cr.set_source_rgb(*P.accent)
        cr.fill()
        glyph.check(cr, 8, 8, 12, (1, 1, 1), width=1.8)
    else:
        rrect_path(cr, 1, 1, 14, 14, 3)
        cr.set_source_rgb(*P.field_border_strong)
        cr.fill()
        rrect_path(cr, 2, 2, 12, 12, 2)
        cr.set_source_rgb(1, 1, 1)
        cr.fill()
    return s


MESSAGE_KINDS = ("error", "warning", "question", "information")


def program_icons(program):
    arts = []
    if program == "converter":
        arts.append(Art("converter", "icon", 106, "app", "Window icon (large and small)",
                        converter_app_icon(32),
                        "32x32 and 16x16 with alpha; shown on the task bar and when minimised",
                        [size_is(32, 32), opaque_alpha_corners], small=converter_app_icon(16)))
        first = 206
    else:
        arts.append(Art("ripper", "icon", 430, "app", "Window icon (large and small)",
                        ripper_app_icon(32),
                        "32x32 and 16x16 with alpha; shown on the task bar and when minimised",
                        [size_is(32, 32), opaque_alpha_corners], small=ripper_app_icon(16)))
        first = 435
    for offset, kind in enumerate(MESSAGE_KINDS):
        arts.append(Art(program, "icon", first + offset, "message-" + kind,
                        "Message box icon: " + kind, message_icon(kind),
                        "32x32 with alpha; drawn through its mask at the box's left, "
                        "readable on the box's %s centre" % ("light" if program == "converter" else "dark"),
                        [size_is(32, 32), opaque_alpha_corners]))
    if program == "converter":
        arts.append(Art("converter", "icon", 228, "power-off-unchecked", "Power-off check box, unchecked",
                        check_box_icon(False), "16x16 with alpha; the check box button's unchecked face",
                        [size_is(16, 16)]))
        arts.append(Art("converter", "icon", 229, "power-off-checked", "Power-off check box, checked",
                        check_box_icon(True), "16x16 with alpha; the check box button's checked face",
                        [size_is(16, 16)]))
    return arts
