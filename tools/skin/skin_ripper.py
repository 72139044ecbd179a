"""The ripper's main window. Its background is laid from nine pieces; the
window has a fixed size, so the whole face is drawn at that size and cut
into the pieces: the title band corners, the band itself (stretched only
sideways, and shared with the message box), a one-colour frame piece and a
body that is "stretched" to exactly its own size."""

import math

import skin_glyphs as glyph
import skin_icons
from skin_controls import field_button, square_button
from skin_paint import (P, byte_rgb, colour_at, context, crop, fill_rect, green_keyed, hline, new_rgb,
                        opaque_over, panel, paste, rrect_path, shape_mask, text, vgradient, vline)
from skin_registry import (Art, GREEN_BYTES, columns_identical, dark_at, footprint_matches,
                           free_of, has_colour, light_at, pixel_is, size_is, uniform)

W, H = 780, 580
BAND_H = 36            # height of the title band (bitmap 421 and its corners)
LEFT_CORNER_W, RIGHT_CORNER_W = 36, 8

STREAM_COMBOS = ((80, 44, 178, 20), (357, 44, 178, 20))
LIST_CARD = (13, 74, 553, 328)
QUICK_CARD = (577, 78, 196, 202)
QUICK = [(630, 103), (630, 154), (630, 206), (630, 253)]
MEDIA_CARD = (577, 290, 196, 226)
PREVIEW = (585, 301, 180, 133)
TIME_EDITS = (619, 638, 657, 686, 704, 723)
TRANSPORT_CARD = (13, 405, 553, 56)
PICKER = (115, 467, 375, 22)
OUTPUT = (115, 497, 282, 22)
STATUS_TOP = 522

IMAGE_BUTTONS = (  # id place, normal, over, caption, glyph
    ((51, 409), 287, 288, "Open", "open"), ((97, 409), 291, 292, "Remove", "remove"),
    ((141, 409), 274, 282, "Clear", "clear"), ((202, 409), 325, 324, "Prev", "prev"),
    ((249, 409), 272, 273, "Rewind", "rewind"), ((294, 409), 283, 284, "Forward", "forward"),
    ((340, 409), 285, 286, "Next", "next"), ((385, 409), 327, 326, "Step", "step"),
)
RIP_BUTTONS = (  # place, normal, pressed, over, caption, glyph
    ((445, 409), 403, 293, 294, "Rip", "record"), ((445, 409), 401, 323, 271, "Stop", "stop"),
    ((489, 409), 402, 289, 290, "Pause", "pause"),
)


def band(cr, x, w):
    """The title band rows, the same wherever the band is drawn, so that
    buttons drawn over one copy of it match every other."""
    vgradient(cr, x, 0, w, BAND_H, [(0.0, P.slate_light), (1.0, P.slate)])
    hline(cr, x, x + w, 0, P.frame_dark)
    hline(cr, x, x + w, BAND_H - 1, P.slate_dark)


def main_window():
    s = new_rgb(W, H, P.surface)
    cr = context(s)
    band(cr, 0, W)
    paste(s, skin_icons.ripper_app_icon(24), 9, 6)

    # Stream choices under the band.
    fill_rect(cr, 1, BAND_H, W - 2, 34, P.card)
    hline(cr, 1, W - 1, 70, P.card_border)
    text(cr, "Audio", 72, 54, 11, P.text_muted, bold=True, align="right", middle=True)
    text(cr, "Subtitle", 349, 54, 11, P.text_muted, bold=True, align="right", middle=True)

    x, y, w, h = LIST_CARD
    panel(cr, x, y, w, h, 6, P.card, P.card_border)

    x, y, w, h = QUICK_CARD
    panel(cr, x, y, w, h, 8, P.card, P.card_border)
    labels = [("Video size", glyph.monitor), ("Video quality", glyph.film),
              ("Audio quality", glyph.speaker), ("Channels", glyph.headphones)]
    for (cx, cy), (label, draw) in zip(QUICK, labels):
        text(cr, label, cx, cy - 5, 11, P.text_muted, bold=True)
        draw(cr, 603, cy + 10, 20, P.accent)
    for (_, cy) in QUICK[1:]:
        hline(cr, x + 12, x + w - 12, cy - 23, P.divider)

    x, y, w, h = MEDIA_CARD
    panel(cr, x, y, w, h, 8, [(0.0, P.slate_light), (1.0, P.slate)], P.slate_border)
    px, py, pw, ph = PREVIEW
    fill_rect(cr, px - 1, py - 1, pw + 2, ph + 2, P.slate_border)
    fill_rect(cr, px, py, pw, ph, P.slate_dark)
    # The six time edits paint their own dark boxes; the separators are here.
    for left, right in ((635, 638), (654, 657), (702, 704), (720, 723)):
        for dy in (463.5, 469.5):
            cr.arc((left + right) / 2.0, dy, 0.9, 0, 2 * math.pi)
            cr.set_source_rgb(*P.slate_text)
            cr.fill()
    hline(cr, 676, 684, 467, P.slate_muted)
    glyph.clock(cr, 603, 467, 13, P.slate_muted)
    text(cr, "PREVIEW", x + w - 10, 496, 9, P.slate_muted, bold=True, align="right", middle=True)

    x, y, w, h = TRANSPORT_CARD
    panel(cr, x, y, w, h, 6, P.card, P.card_border)
    for sep in (193, 436):
        vline(cr, sep, y + 10, y + h - 10, P.divider)

    text(cr, "Profile", 108, PICKER[1] + 11, 11, P.text_muted, bold=True, align="right", middle=True)
    text(cr, "Output", 108, OUTPUT[1] + 11, 11, P.text_muted, bold=True, align="right", middle=True)

    fill_rect(cr, 1, STATUS_TOP, W - 2, H - STATUS_TOP - 1, P.card)
    hline(cr, 1, W - 1, STATUS_TOP, P.card_border)
    hline(cr, 14, 575, 549, P.divider)

    # The frame: one colour on the left, right and bottom.
    vline(cr, 0, BAND_H, H, P.frame_dark)
    vline(cr, W - 1, BAND_H, H, P.frame_dark)
    hline(cr, 0, W, H - 1, P.frame_dark)
    vline(cr, 0, 0, BAND_H, P.frame_dark)
    vline(cr, W - 1, 0, BAND_H, P.frame_dark)
    return s


# --- buttons ------------------------------------------------------------------------

def _transport_glyph(kind):
    return {
        "open": glyph.eject_disc, "remove": glyph.list_remove, "clear": glyph.trash,
        "prev": lambda cr, x, y, s, c: glyph.skip_chapter(cr, x, y, s, c, backward=True),
        "next": glyph.skip_chapter,
        "rewind": lambda cr, x, y, s, c: glyph.fast_forward(cr, x, y, s, c, backward=True),
        "forward": glyph.fast_forward, "step": glyph.frame_step, "record": glyph.record,
        "stop": glyph.stop, "pause": glyph.pause,
    }[kind]


def _tool(kind, label, state):
    draw = _transport_glyph(kind)

    def paint(cr, w, h):
        ink, cap = P.slate, P.text_muted
        if state == "hover":
            panel(cr, 1, 1, w - 2, h - 2, 6, P.ghost_hover)
            ink, cap = P.accent, P.accent_dark
        elif state == "pressed":
            panel(cr, 1, 1, w - 2, h - 2, 6, P.select_tint, P.accent_soft)
            ink, cap = P.accent_dark, P.accent_dark
        if kind == "record":
            ink = P.danger
        draw(cr, w / 2.0, 19, 20, ink)
        text(cr, label, w / 2.0, 41, 10, cap, family="Liberation Sans", align="center")
    return paint


def transport_arts(face):
    arts = []
    for (x, y), normal, over, label, kind in IMAGE_BUTTONS:
        for number, state in ((normal, "normal"), (over, "hover")):
            s = green_keyed(face, x, y, 40, 48, _tool(kind, label, state))
            checks = [size_is(40, 48), has_colour(GREEN_BYTES, "transparent green"),
                      pixel_is(0, 0, GREEN_BYTES)]
            arts.append(Art("ripper", "bitmap", number, "%s%s" % (kind, "-hover" if state == "hover" else ""),
                            "%s button%s" % (label, ", mouse over" if state == "hover" else ""), s,
                            "40x48; pure green 0,255,0 is transparent; drawn over the window at (%d,%d)"
                            % (x, y), checks))
    for (x, y), normal, pressed, over, label, kind in RIP_BUTTONS:
        role = {"record": "start-rip", "stop": "stop-rip", "pause": "pause-rip"}[kind]
        for number, state, suffix, words in ((normal, "normal", "", ""),
                                             (pressed, "pressed", "-pressed", ", pressed and checked"),
                                             (over, "hover", "-hover", ", mouse over")):
            s = opaque_over(face, x, y, 40, 48, _tool(kind, label, state))
            arts.append(Art("ripper", "bitmap", number, role + suffix,
                            "%s rip button%s" % (label, words), s,
                            "40x48; drawn unmasked at (%d,%d) over the button strip; the check-style button "
                            "shows its pressed picture while checked" % (x, y),
                            [size_is(40, 48), free_of(GREEN_BYTES, "green")]))
    return arts


def _band_button(draw, state, normal_fill, hover_fill):
    """A glyph on the title band; a filled rounded button under the mouse,
    and also at rest when normal_fill is given."""
    def paint(cr, w, h):
        fill = hover_fill if state == "hover" else normal_fill
        if fill is not None:
            rrect_path(cr, 0, 0, w, h, 4)
            cr.set_source_rgb(*fill)
            cr.fill()
        draw(cr, w / 2.0, h / 2.0, 11, (1, 1, 1) if state == "hover" else P.slate_text)
    return paint


def _close_glyph(cr, cx, cy, s, colour):
    glyph.cross(cr, cx, cy, s, colour, width=1.5)


def _minimise_glyph(cr, cx, cy, s, colour):
    glyph.minimise_bar(cr, cx, cy, s, colour)


def band_button_arts(face):
    close_n = green_keyed(face, 740, 2, 39, 14, _band_button(_close_glyph, "normal", P.slate_hover, P.danger))
    close_h = green_keyed(face, 740, 2, 39, 14, _band_button(_close_glyph, "hover", P.slate_hover, P.danger))
    mask = shape_mask(close_n, 39, 14, lambda p: p[:3] != GREEN_BYTES)
    min_n = green_keyed(face, 709, 2, 30, 14, _band_button(_minimise_glyph, "normal", None, P.slate_hover))
    min_h = green_keyed(face, 709, 2, 30, 14, _band_button(_minimise_glyph, "hover", None, P.slate_hover))
    note = ("39x14; pure green 0,255,0 outside the rounded button is transparent where it is an image "
            "button; elsewhere the mask cuts the same outline; drawn on the title band")
    return [
        Art("ripper", "bitmap", 329, "close", "Close button", close_n, note,
            [size_is(39, 14), pixel_is(0, 0, GREEN_BYTES), footprint_matches(mask, GREEN_BYTES)]),
        Art("ripper", "bitmap", 330, "close-hover", "Close button, mouse over and pressed", close_h, note,
            [size_is(39, 14), pixel_is(0, 0, GREEN_BYTES), footprint_matches(mask, GREEN_BYTES)]),
        Art("ripper", "bitmap", 338, "close-mask", "Close button mask", mask,
            "39x14; white inside the close button, magenta 255,0,255 outside; exactly the close "
            "pictures' non-green pixels", [size_is(39, 14), pixel_is(0, 0, (255, 0, 255)),
                                          pixel_is(19, 7, (255, 255, 255))]),
        Art("ripper", "bitmap", 331, "minimize", "Minimise button", min_n,
            "30x14; pure green 0,255,0 is transparent; drawn on the title band at (709,2)",
            [size_is(30, 14), pixel_is(0, 0, GREEN_BYTES)]),
        Art("ripper", "bitmap", 328, "minimize-hover", "Minimise button, mouse over", min_h,
            "30x14; pure green 0,255,0 is transparent", [size_is(30, 14), pixel_is(0, 0, GREEN_BYTES)]),
    ]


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


def _ring_button(draw, state):
    def paint(cr, w, h):
        cx, cy, r = w / 2.0, h / 2.0, 10.5
        cr.arc(cx, cy, r, 0, 2 * math.pi)
        cr.set_source_rgb(*(P.accent if state == "hover" else P.field_border))
        cr.fill()
        if state != "hover":
            cr.arc(cx, cy, r - 1, 0, 2 * math.pi)
            cr.set_source_rgb(*P.card)
            cr.fill()
        draw(cr, cx, cy, 16, (1, 1, 1) if state == "hover" else P.text_muted)
    return paint


def small_button_arts(face):
    arts = []
    for (x, y), normal, over, role, draw, paint in (
            ((590, 483), 337, 332, "play", glyph.play, _media_button),
            ((590, 483), 335, 336, "pause", glyph.pause, _media_button),
            ((630, 483), 333, 334, "stop", glyph.stop, _media_button),
            ((583, 538), 408, 409, "about", glyph.info, _ring_button),
            ((619, 538), 412, 413, "help", glyph.question, _ring_button)):
        w, h = (27, 25) if paint is _media_button else (27, 24)
        for number, state in ((normal, "normal"), (over, "hover")):
            s = green_keyed(face, x, y, w, h, paint(draw, state))
            arts.append(Art("ripper", "bitmap", number, "%s%s" % (role, "-hover" if state == "hover" else ""),
                            "%s button%s" % (role.capitalize(), ", mouse over" if state == "hover" else ""), s,
                            "%dx%d; pure green 0,255,0 is transparent; drawn over the window at (%d,%d)"
                            % (w, h, x, y), [size_is(w, h), pixel_is(0, 0, GREEN_BYTES)]))
    return arts


def field_arts(face):
    x, y, w, h = PICKER
    base = colour_at(face, x - 2, y + 5)
    arts = [
        Art("ripper", "bitmap", 269, "picker-button", "Profile picker button (normal and pressed)",
            field_button(w, h, "normal", base),
            "375x22; the button writes the profile name over it 4 px in; the picker opens above it",
            [size_is(w, h), free_of(GREEN_BYTES, "green")]),
        Art("ripper", "bitmap", 266, "picker-button-hover", "Profile picker button, mouse over",
            field_button(w, h, "hover", base), "375x22; as the picker button",
            [size_is(w, h), free_of(GREEN_BYTES, "green")]),
        Art("ripper", "bitmap", 265, "browse", "Browse button (normal and pressed)",
            square_button(87, 22, "normal"),
            "87x22; square with 1-px border; the button writes \"Browse...\" over it", [size_is(87, 22)]),
        Art("ripper", "bitmap", 261, "browse-hover", "Browse button, mouse over",
            square_button(87, 22, "hover"), "87x22; as the browse button", [size_is(87, 22)]),
        Art("ripper", "bitmap", 263, "button", "Push button (normal and pressed)",
            square_button(69, 22, "normal"),
            "69x22; square with 1-px border, so it sits on the light window and the dark message box "
            "alike; the button writes its caption over it", [size_is(69, 22)]),
        Art("ripper", "bitmap", 264, "button-hover", "Push button, mouse over",
            square_button(69, 22, "hover"), "69x22; as the push button", [size_is(69, 22)]),
    ]
    return arts


def list_placeholder():
    w, h = 550, 322
    s = new_rgb(w, h, P.card)
    cr = context(s)
    cx = w / 2.0
    cr.set_dash([5.0, 4.0])
    rrect_path(cr, 22.5, 20.5, w - 45, h - 41, 10)
    cr.set_source_rgb(*P.card_border)
    cr.set_line_width(1.0)
    cr.stroke()
    cr.set_dash([])
    cr.arc(cx, 116, 38, 0, 2 * math.pi)
    cr.set_source_rgb(*P.select_tint)
    cr.fill()
    glyph.disc(cr, cx, 116, 46, P.accent)
    cr.arc(cx, 116, 6, 0, 2 * math.pi)
    cr.set_source_rgb(*P.select_tint)
    cr.fill()
    text(cr, "Open a DVD to list its titles", cx, 194, 16, P.text, bold=True, align="center")
    text(cr, "Press \u201cOpen\u201d below and choose a DVD drive or a VIDEO_TS folder.", cx, 220, 12,
         P.text_muted, align="center")
    text(cr, "Tick the titles to rip, pick a profile, then press \u201cRip\u201d.", cx, 238, 12,
         P.text_muted, align="center")
    return s


def preview_placeholder():
    w, h = 180, 133
    s = new_rgb(w, h, P.slate_dark)
    cr = context(s)
    cx, cy = w / 2.0, h / 2.0 - 8
    cr.arc(cx, cy, 22, 0, 2 * math.pi)
    cr.set_source_rgb(*P.slate_light)
    cr.fill()
    glyph.disc(cr, cx, cy, 26, P.slate_muted)
    text(cr, "No disc playing", cx, cy + 42, 11, P.slate_muted, bold=True, align="center")
    return s


def main_window_arts(face):
    frame = byte_rgb(P.frame_dark)
    top_left = crop(face, 0, 0, LEFT_CORNER_W, BAND_H)
    top_right = crop(face, W - RIGHT_CORNER_W, 0, RIGHT_CORNER_W, BAND_H)
    top = crop(face, 200, 0, 8, BAND_H)
    body = crop(face, 1, BAND_H, W - 2, H - BAND_H - 1)
    arts = [
        Art("ripper", "bitmap", 425, "main-top-left", "Main window title band, left corner", top_left,
            "%dx%d; at its own size in the top-left corner; as high as the band; dark for the white "
            "caption" % (LEFT_CORNER_W, BAND_H),
            [size_is(LEFT_CORNER_W, BAND_H), pixel_is(0, 0, frame), dark_at(34, 18, "(caption)")]),
        Art("ripper", "bitmap", 424, "main-top-right", "Main window title band, right corner", top_right,
            "%dx%d; at its own size in the top-right corner" % (RIGHT_CORNER_W, BAND_H),
            [size_is(RIGHT_CORNER_W, BAND_H), pixel_is(RIGHT_CORNER_W - 1, 0, frame)]),
        Art("ripper", "bitmap", 421, "title-band", "Title band (main window and message box)", top,
            "8x%d; stretched sideways between the corners in the main window and the message box, "
            "so every column is the same; dark for the white caption and message title" % BAND_H,
            [size_is(8, BAND_H), columns_identical, dark_at(4, 18, "(caption)")]),
        Art("ripper", "bitmap", 419, "frame", "Frame piece (edges and lower corners)", new_rgb(1, 1, P.frame_dark),
            "1x1, one colour: it is every side edge, the bottom edge and both lower corners, at its own "
            "size or stretched", [size_is(1, 1), uniform]),
        Art("ripper", "bitmap", 423, "main-body", "Main window body", body,
            "%dx%d: the window is always 780x580, so the body is exactly the space between the "
            "band and the frame and is never really stretched; light for the black status texts"
            % (W - 2, H - BAND_H - 1),
            [size_is(W - 2, H - BAND_H - 1), light_at(300, 535 - BAND_H, "(status text)")]),
        Art("ripper", "bitmap", 422, "titles-placeholder", "Fading picture over the empty title list",
            list_placeholder(), "550x322; the fading control takes the picture's size, which is the "
            "video area's", [size_is(550, 322)]),
        Art("ripper", "bitmap", 223, "preview-placeholder", "Fading picture in the preview box",
            preview_placeholder(), "180x133; fills the preview box exactly", [size_is(180, 133)]),
    ]
    arts += transport_arts(face)
    arts += band_button_arts(face)
    arts += small_button_arts(face)
    arts += field_arts(face)
    return arts
