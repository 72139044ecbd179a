"""The converter's main window: its shaped background, the buttons that sit
on it, the trim slider pieces and the two fading pictures. The background is
drawn first and every button is drawn over the part of it that lies under
the button, so keyed and opaque buttons blend in exactly."""

import math

import cairo

import skin_glyphs as glyph
import skin_icons
from skin_controls import field_button
from skin_paint import (P, colour_at, context, crop, cut_magenta, fill_rect, green_keyed, hline, mix,
                        new_rgb, opaque_over, panel, paste, rrect_path, text, text_width,
                        vgradient)
from skin_registry import (Art, GREEN_BYTES, MAGENTA_BYTES, columns_identical, corners_are,
                           dark_at, free_of, has_colour, light_at, pixel_is, size_is)

W, H = 799, 529          # the picture; the window is 800 x 530 and stretches it
RADIUS = 8

# Places of the controls, in window pixels (x, y, w, h).
TOOLBAR = {
    "add": (35, 78, 143, 32), "remove": (188, 78, 143, 32), "clear": (324, 78, 75, 32),
    "start": (458, 78, 100, 32), "stop": (458, 78, 100, 32),
}
# Remove's picture reaches under Clear's; its button face stops short so the
# two never overlap on screen.
TOOLBAR_FACE_WIDTH = {"add": 143, "remove": 126, "clear": 75, "start": 100, "stop": 100}
EXIT = (755, 1, 39, 17)
MINIMIZE = (724, 1, 31, 17)
ABOUT = (712, 44, 27, 24)
HELP = (752, 44, 27, 24)
PREVIEW = (593, 89, 180, 131)
SLIDER = (592, 230, 178, 14)
TRIM_TEXT = (614, 250, 128, 18)
PLAY, PAUSE, STOP = (593, 272, 27, 25), (630, 272, 27, 25), (667, 272, 27, 25)
LIST = (19, 121, 558, 322)
QUICK = [(638, 336), (638, 382), (638, 425), (638, 469)]
PICKER = (105, 452, 387, 22)
OUTPUT = (106, 478, 294, 18)
MEDIA_CARD = (585, 81, 196, 222)
QUICK_CARD = (585, 311, 196, 190)
LIST_CARD = (17, 119, 562, 326)
SHUT_DOWN = (15, 508, 16, 16)    # the power-off check box, labelled here


def window_outline(cr):
    rrect_path(cr, 0, 0, W, H, RADIUS)


def main_window():
    s = new_rgb(W, H, P.border)
    cr = context(s)
    rrect_path(cr, 1, 1, W - 2, H - 2, RADIUS - 1)
    cr.clip()
    fill_rect(cr, 0, 0, W, H, P.surface)
    vgradient(cr, 0, 0, W, 70, [(0.0, P.header_top), (1.0, P.header_bottom)])
    hline(cr, 0, W, 70, P.card_border)

    # Brand: mark, word mark, and a line on what the program does beside
    # the title text the window writes at (154, 10).
    paste(s, skin_icons.converter_app_icon(40), 20, 15)
    text(cr, "Quorvix", 68, 42, 18, P.text, bold=True)
    text(cr, "Convert video for iPod, iPhone, Apple TV, PSP, Xbox 360, phones and the web",
         154, 46, 11, P.text_muted)
    cr.reset_clip()

    # Job list card.
    x, y, w, h = LIST_CARD
    panel(cr, x, y, w, h, 6, P.card, P.card_border)

    # Preview: a dark picture card with its slider, times and buttons.
    x, y, w, h = MEDIA_CARD
    panel(cr, x, y, w, h, 8, [(0.0, P.slate_light), (1.0, P.slate)], P.slate_border)
    px, py, pw, ph = PREVIEW
    fill_rect(cr, px - 1, py - 1, pw + 2, ph + 2, P.slate_border)
    fill_rect(cr, px, py, pw, ph, P.slate_dark)
    tx, ty, tw, th = TRIM_TEXT
    panel(cr, tx - 8, ty, tw + 16, th, 4, P.slate_dark)
    text(cr, "PREVIEW", x + w - 10, PLAY[1] + 13, 9, P.slate_muted, bold=True, align="right",
         middle=True)

    # Quick options card: an icon and a label for each combo.
    x, y, w, h = QUICK_CARD
    panel(cr, x, y, w, h, 8, P.card, P.card_border)
    labels = [("Video size", glyph.monitor), ("Video quality", glyph.film),
              ("Audio quality", glyph.speaker), ("Channels", glyph.headphones)]
    for (cx, cy), (label, draw) in zip(QUICK, labels):
        text(cr, label, cx, cy - 5, 11, P.text_muted, bold=True)
        draw(cr, 612, cy + 10, 20, P.accent)
        cr.new_path()
    for (_, cy) in QUICK[1:]:
        hline(cr, x + 12, x + w - 12, cy - 22, P.divider)

    # Profile and output rows.
    text(cr, "Profile", 97, PICKER[1] + 11, 11, P.text_muted, bold=True, align="right", middle=True)
    text(cr, "Output", 97, OUTPUT[1] + 9, 11, P.text_muted, bold=True, align="right", middle=True)
    ox, oy, ow, oh = OUTPUT
    panel(cr, ox - 1, oy - 1, ow + 2, oh + 2, 3, P.card, P.field_border)
    bx, by, bw, bh = SHUT_DOWN
    text(cr, "Power off the computer when the queue is done", bx + bw + 6, by + bh // 2, 11,
         P.text_muted, middle=True)

    cut_magenta(s, window_outline)
    return s


# --- buttons -------------------------------------------------------------------

def _toolbar_face(kind, state):
    face_w = TOOLBAR_FACE_WIDTH[kind]
    label = {"add": "Add Files", "remove": "Remove", "clear": "Clear", "start": "Start",
             "stop": "Stop"}[kind]
    draw = {"add": glyph.plus, "remove": glyph.list_remove, "clear": glyph.trash,
            "start": glyph.play, "stop": glyph.stop}[kind]

    def paint(cr, w, h):
        if kind == "start":
            top, bottom = (P.accent_light, P.accent) if state == "hover" else (
                mix(P.accent_light, P.accent, 0.45), P.accent_dark)
            panel(cr, 0, 0, face_w, h, 6, [(0.0, top), (1.0, bottom)], P.accent_dark)
            ink = icon = (1, 1, 1)
        elif state == "hover":
            panel(cr, 0, 0, face_w, h, 6, [(0.0, P.hover_top), (1.0, P.hover_bottom)], P.accent)
            ink = P.accent_dark
            icon = P.danger if kind == "stop" else P.accent
        else:
            panel(cr, 0, 0, face_w, h, 6, [(0.0, P.button_top), (1.0, P.button_bottom)],
                  P.button_border)
            ink = P.text
            icon = P.danger if kind == "stop" else P.accent
        lw = text_width(cr, label, 12, bold=True)
        total = 16 + 8 + lw
        left = round((face_w - total) / 2.0)
        draw(cr, left + 8, h / 2.0, 16, icon)
        cr.new_path()
        text(cr, label, left + 24, h / 2.0, 12, ink, bold=True, middle=True)
    return paint


def _round_icon_button(draw, state):
    """About and Help: a glyph in a ring, filled under the mouse."""
    def paint(cr, w, h):
        cx, cy, r = w / 2.0, h / 2.0, 10.5
        if state == "hover":
            cr.arc(cx, cy, r, 0, 2 * math.pi)
            cr.set_source_rgb(*P.accent)
            cr.fill()
            draw(cr, cx, cy, 16, (1, 1, 1))
        else:
            cr.arc(cx, cy, r, 0, 2 * math.pi)
            cr.set_source_rgb(*P.field_border)
            cr.fill()
            cr.arc(cx, cy, r - 1, 0, 2 * math.pi)
            cr.set_source_rgb(*P.card)
            cr.fill()
            draw(cr, cx, cy, 16, P.text_muted)
    return paint


def _media_button(draw, state):
    def paint(cr, w, h):
        if state == "hover":
            rrect_path(cr, 0, 0, w, h, 5)
            cr.set_source_rgb(*P.accent)
            cr.fill()
            draw(cr, w / 2.0, h / 2.0, 14, (1, 1, 1))
        else:
            rrect_path(cr, 0, 0, w, h, 5)
            cr.set_source_rgb(*P.slate_line)
            cr.fill()
            rrect_path(cr, 1, 1, w - 2, h - 2, 4)
            cr.set_source_rgb(*P.slate_light)
            cr.fill()
            draw(cr, w / 2.0, h / 2.0, 14, P.slate_text)
    return paint


def _caption_button(draw, state, hover_fill):
    """The window's minimise and exit buttons: a glyph on the title band,
    a filled tab hanging from the top edge under the mouse."""
    def paint(cr, w, h):
        ink = P.text_muted
        if state != "normal":
            rrect_path(cr, 0, -4, w, h + 3, 4)
            cr.set_source_rgb(*hover_fill)
            cr.fill()
            ink = (1, 1, 1) if hover_fill == P.danger else P.text
        draw(cr, w / 2.0, h / 2.0 - 0.5, 12, ink)
    return paint


def _minimise_glyph(cr, cx, cy, s, colour):
    glyph.minimise_bar(cr, cx, cy, s, colour)


def _exit_glyph(cr, cx, cy, s, colour):
    glyph.cross(cr, cx, cy, s, colour, width=1.5)


def _keyed(background, place, paint, number, role, title, note, extra_checks=()):
    x, y, w, h = place
    surface = green_keyed(background, x, y, w, h, paint)
    checks = [size_is(w, h), has_colour(GREEN_BYTES, "transparent green")] + list(extra_checks)
    return Art("converter", "bitmap", number, role, title, surface,
               "%dx%d; pure green 0,255,0 is transparent; drawn over the window background at "
               "(%d,%d)%s" % (w, h, x, y, note), checks)


def _opaque(background, place, paint, number, role, title, note):
    x, y, w, h = place
    surface = opaque_over(background, x, y, w, h, paint)
    return Art("converter", "bitmap", number, role, title, surface,
               "%dx%d; drawn unmasked at (%d,%d), so its edges repeat the background there%s"
               % (w, h, x, y, note),
               [size_is(w, h), free_of(GREEN_BYTES, "green"), free_of(MAGENTA_BYTES, "magenta")])


def toolbar_arts(bg):
    arts = []
    numbers = {"add": (353, 347), "remove": (357, 358), "clear": (355, 356),
               "start": (359, 360), "stop": (361, 354)}
    titles = {"add": "Add files", "remove": "Remove job", "clear": "Clear all jobs",
              "start": "Start the queue", "stop": "Stop the queue"}
    for kind, (normal, hover) in numbers.items():
        for number, state in ((normal, "normal"), (hover, "hover")):
            note = ""
            checks = [pixel_is(0, 0, GREEN_BYTES)]
            if kind == "remove":
                note = "; its right 17 columns (under Clear's button) stay transparent"
                checks.append(pixel_is(130, 16, GREEN_BYTES))
            arts.append(_keyed(bg, TOOLBAR[kind], _toolbar_face(kind, state), number,
                               "%s%s" % (kind, "-hover" if state == "hover" else ""),
                               "%s button%s" % (titles[kind], ", mouse over" if state == "hover" else ""),
                               note, checks))
    return arts


def corner_arts(bg):
    arts = []
    for number, state in ((417, "normal"), (418, "hover")):
        arts.append(_opaque(bg, EXIT, _caption_button(_exit_glyph, state, P.danger), number,
                            "exit" + ("-hot" if state != "normal" else ""),
                            "Exit button" + (", pressed and mouse over" if state != "normal" else ""),
                            "; no mask"))
    for number, state in ((344, "normal"), (345, "hover")):
        arts.append(_opaque(bg, MINIMIZE, _caption_button(_minimise_glyph, state, P.ghost_hover), number,
                            "minimize" + ("-hot" if state != "normal" else ""),
                            "Minimise button" + (", pressed and mouse over" if state != "normal" else ""),
                            "; no mask"))
    for place, draw, normal, hover, role in ((ABOUT, glyph.info, 389, 390, "about"),
                                             (HELP, glyph.question, 393, 386, "help")):
        for number, state in ((normal, "normal"), (hover, "hover")):
            arts.append(_keyed(bg, place, _round_icon_button(draw, state), number,
                               role + ("-hover" if state == "hover" else ""),
                               "%s button%s" % (role.capitalize(), ", mouse over" if state == "hover" else ""),
                               "", [pixel_is(0, 0, GREEN_BYTES)]))
    return arts


def preview_button_arts(bg):
    arts = []
    for place, draw, normal, hover, role in ((PLAY, glyph.play, 374, 375, "play"),
                                             (PAUSE, glyph.pause, 372, 373, "pause"),
                                             (STOP, glyph.stop, 376, 371, "stop")):
        for number, state in ((normal, "normal"), (hover, "hover")):
            arts.append(_keyed(bg, place, _media_button(draw, state), number,
                               "preview-%s%s" % (role, "-hover" if state == "hover" else ""),
                               "Preview %s button%s" % (role, ", mouse over" if state == "hover" else ""),
                               "; rounded, so its corners are transparent",
                               [pixel_is(0, 0, GREEN_BYTES)]))
    return arts


# --- trim slider -------------------------------------------------------------------

GROOVE_Y, GROOVE_H = 4, 3


def _groove(cr, x0, x1, colour):
    fill_rect(cr, x0, GROOVE_Y, x1 - x0, GROOVE_H, colour)


def _knob(cr, x):
    """A small upright thumb 8 px wide whose left edge is x."""
    rrect_path(cr, x, 0, 8, 11, 3)
    cr.set_source_rgb(*P.slate_border)
    cr.fill()
    rrect_path(cr, x + 1, 1, 6, 9, 2)
    grad = cairo.LinearGradient(0, 1, 0, 10)
    grad.add_color_stop_rgb(0, 1, 1, 1)
    grad.add_color_stop_rgb(1, *P.disc_mid)
    cr.set_source(grad)
    cr.fill()
    fill_rect(cr, x + 3, 3, 2, 5, mix(P.disc_mid, P.slate, 0.35))


def slider_arts(bg):
    x, y, w, _ = SLIDER
    base = colour_at(bg, x + 60, y)   # the card's colour at the slider row

    track = crop(bg, x, y, w, 11)
    cr = context(track)
    rrect_path(cr, 4, GROOVE_Y, w - 8, GROOVE_H, 1.5)
    cr.set_source_rgb(*P.slate_line)
    cr.fill()

    left = new_rgb(16, 11, base)
    cr = context(left)
    _groove(cr, 0, 16, P.slate_line)
    _groove(cr, 8, 16, P.accent_light)
    _knob(cr, 4)
    # The span is laid over the handle's last column: keep it span-coloured.
    fill_rect(cr, 15, 0, 1, 11, base)
    _groove(cr, 15, 16, P.accent_light)

    right = new_rgb(16, 11, base)
    cr = context(right)
    _groove(cr, 0, 16, P.slate_line)
    _groove(cr, 0, 8, P.accent_light)
    _knob(cr, 4)

    span = new_rgb(11, 11, base)
    cr = context(span)
    _groove(cr, 0, 11, P.accent_light)
    return [
        Art("converter", "bitmap", 212, "trim-track", "Trim slider track", track,
            "178x11; stretched to the slider's width and 11 px high over a copy of the window "
            "background, so it repeats the preview card under it", [size_is(178, 11)]),
        Art("converter", "bitmap", 213, "trim-left-handle", "Trim slider start handle", left,
            "16x11; drawn at the start position; the span starts over its last column, "
            "so that column is span-coloured", [size_is(16, 11)]),
        Art("converter", "bitmap", 214, "trim-right-handle", "Trim slider end handle", right,
            "16x11; drawn 17 px right of the end position, just after the span", [size_is(16, 11)]),
        Art("converter", "bitmap", 215, "trim-span", "Trim slider selected span", span,
            "11x11; its left 11x11 pixels are stretched sideways between the handles, "
            "so every column is the same", [size_is(11, 11), columns_identical]),
    ]


# --- job list -------------------------------------------------------------------

CHECK = 13   # a row's check box, square


def _check_box(cr, x, checked):
    fill_rect(cr, x, 0, CHECK, CHECK, P.accent if checked else P.field_border)
    fill_rect(cr, x + 1, 1, CHECK - 2, CHECK - 2, P.accent if checked else P.card)
    if checked:
        cr.set_source_rgb(*P.card)
        cr.set_line_width(2)
        cr.move_to(x + 3, 6.5)
        cr.line_to(x + 5.5, 9)
        cr.line_to(x + 10, 3.5)
        cr.stroke()


def joblist_arts():
    """The job list's header band, its check boxes and the filled part of
    a running job's progress bar."""
    header = new_rgb(8, 22)
    cr = context(header)
    vgradient(cr, 0, 0, 8, 21, [(0.0, P.header_top), (1.0, P.header_bottom)])
    hline(cr, 0, 8, 21, P.card_border)

    checks = new_rgb(2 * CHECK, CHECK, P.card)
    cr = context(checks)
    _check_box(cr, 0, False)
    _check_box(cr, CHECK, True)

    fill = new_rgb(8, 14)
    cr = context(fill)
    vgradient(cr, 0, 0, 8, 14, [(0.0, mix(P.accent_soft, P.card, 0.6)), (1.0, P.accent_soft)])
    return [
        Art("converter", "bitmap", 419, "joblist-header", "Job list header band", header,
            "8x22; stretched over each header cell, so every column is the same; light for the "
            "black column titles; its last row is the line under the header",
            [size_is(8, 22), columns_identical, light_at(4, 10, "behind the column titles")]),
        Art("converter", "bitmap", 420, "joblist-checks", "Job list check boxes", checks,
            "26x13: two 13x13 boxes side by side, unchecked then checked; drawn at the list's "
            "check box place in each row and in the first header cell", [size_is(2 * CHECK, CHECK)]),
        Art("converter", "bitmap", 421, "joblist-progress", "Job list progress bar, filled part", fill,
            "8x14; stretched over the filled share of a running job's status cell, so every "
            "column is the same; light enough for the dark caption written over it",
            [size_is(8, 14), columns_identical, light_at(4, 7, "behind the progress caption")]),
    ]


# --- fading pictures ------------------------------------------------------------

def list_placeholder():
    w, h = LIST[2], LIST[3]
    s = new_rgb(w, h, P.card)
    cr = context(s)
    cx = w / 2.0
    cr.set_dash([5.0, 4.0])
    rrect_path(cr, 24.5, 22.5, w - 49, h - 45, 10)
    cr.set_source_rgb(*P.card_border)
    cr.set_line_width(1.0)
    cr.stroke()
    cr.set_dash([])
    cr.arc(cx, 118, 38, 0, 2 * math.pi)
    cr.set_source_rgb(*P.select_tint)
    cr.fill()
    glyph.film(cr, cx, 118, 40, P.accent)
    cr.arc(cx + 26, 140, 12, 0, 2 * math.pi)
    cr.set_source_rgb(*P.accent)
    cr.fill()
    glyph.plus(cr, cx + 26, 140, 14, (1, 1, 1), width=2.2)
    text(cr, "Add video files to start", cx, 196, 16, P.text, bold=True, align="center")
    text(cr, "Click \u201cAdd Files\u201d, pick a device profile below,", cx, 222, 12,
         P.text_muted, align="center")
    text(cr, "then press \u201cStart\u201d. Several files convert one after another.", cx, 240, 12,
         P.text_muted, align="center")
    return s


def preview_placeholder(w, h):
    s = new_rgb(w, h, P.slate_dark)
    cr = context(s)
    cx, cy = w / 2.0, h / 2.0 - 8
    cr.arc(cx, cy, 22, 0, 2 * math.pi)
    cr.set_source_rgb(*P.slate_light)
    cr.fill()
    glyph.play(cr, cx + 2, cy, 20, P.slate_muted)
    text(cr, "No preview", cx, cy + 42, 11, P.slate_muted, bold=True, align="center")
    return s


def main_window_arts(bg):
    arts = [Art("converter", "bitmap", 129, "main-background", "Main window background", bg,
                "799x529, stretched over the 800x530 window; magenta 255,0,255 outside the "
                "rounded outline (the window's shape is cut from it); light behind the black title "
                "text, dark behind the white trim times",
                [size_is(W, H), corners_are(MAGENTA_BYTES),
                 light_at(300, 19, "behind the title text"),
                 dark_at(TRIM_TEXT[0] + 4, TRIM_TEXT[1] + 9, "behind the trim times")])]
    arts += toolbar_arts(bg)
    arts += corner_arts(bg)
    arts += preview_button_arts(bg)
    arts += slider_arts(bg)
    arts += joblist_arts()
    arts += _picker_button_arts(bg)
    arts.append(Art("converter", "bitmap", 348, "joblist-placeholder", "Fading picture over the empty job list",
                    list_placeholder(), "558x322; the fading control takes the picture's size, "
                    "so it matches the job list's place", [size_is(558, 322)]))
    arts.append(Art("converter", "bitmap", 132, "preview-placeholder", "Fading picture over the idle preview",
                    preview_placeholder(180, 131), "180x131; fills the preview area exactly",
                    [size_is(180, 131)]))
    return arts


def _picker_button_arts(bg):
    x, y, w, h = PICKER
    arts = []
    for number, state, role, title in ((283, "normal", "picker-button", "Profile picker button"),
                                       (282, "pressed", "picker-button-pressed",
                                        "Profile picker button, pressed and checked"),
                                       (284, "hover", "picker-button-hover",
                                        "Profile picker button, mouse over")):
        surface = field_button(w, h, state, colour_at(bg, x - 2, y + 5))
        arts.append(Art("converter", "bitmap", number, role, title, surface,
                        "387x22; the button writes the profile name over it from the left, "
                        "the arrow keeps to the right 24 px; the picker opens above it",
                        [size_is(w, h), free_of(GREEN_BYTES, "green")]))
    return arts
