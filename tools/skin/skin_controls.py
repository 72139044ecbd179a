"""Pictures of the shared skinned controls: the combo box face and its
drop-down tiles, the scroll bar tile, the progress bar tiles and the
buttons whose captions the button kit writes. Both programs draw them from
the same recipes."""

import skin_glyphs as glyph
from skin_paint import (P, byte_rgb, context, fill_rect, hline, mix, new_rgb, opaque_on, panel,
                        vgradient, vline)
from skin_registry import Art, columns_identical, pixel_is, size_is, uniform

TILE_NOTE = "tiled from any offset, so every pixel is the same colour"


def _face_stops():
    return [(0.0, P.field_top), (1.0, P.field_bottom)]


def combo_face():
    """9 x 20: stretched sideways over the whole combo, and its top-left
    pixel paints the combo's left and right edges, so it is the border."""
    s = new_rgb(9, 20)
    cr = context(s)
    vgradient(cr, 0, 1, 9, 18, _face_stops())
    hline(cr, 0, 9, 0, P.field_border)
    hline(cr, 0, 9, 19, P.field_border)
    return s


def combo_button():
    """18 x 20, drawn at the combo's right end: closes the border on the
    right and carries the drop-down arrow."""
    s = new_rgb(18, 20)
    cr = context(s)
    vgradient(cr, 0, 1, 18, 18, _face_stops())
    hline(cr, 0, 18, 0, P.field_border)
    hline(cr, 0, 18, 19, P.field_border)
    vline(cr, 17, 0, 20, P.field_border)
    vline(cr, 0, 4, 16, P.divider)
    glyph.chevron(cr, 9.0, 10.5, 10, P.text_muted, width=1.6)
    return s


def flat_tile(w, h, colour):
    return new_rgb(w, h, colour)


def progress_back():
    s = new_rgb(2, 12)
    cr = context(s)
    vgradient(cr, 0, 1, 2, 10, [(0.0, P.track_top), (1.0, P.track_bottom)])
    hline(cr, 0, 2, 0, P.field_border)
    hline(cr, 0, 2, 11, P.field_border)
    return s


def progress_fill():
    s = new_rgb(2, 12)
    cr = context(s)
    vgradient(cr, 0, 1, 2, 10, [(0.0, P.accent_light), (1.0, P.accent)])
    hline(cr, 0, 2, 0, P.accent_dark)
    hline(cr, 0, 2, 11, P.accent_dark)
    return s


def combo_set(program, numbers):
    """The six combo pictures of the skin record, under the program's own
    numbers: face, list, button, popup, hot item, scroll."""
    face, lst, button, popup, hot, scroll = numbers
    border = byte_rgb(P.field_border)
    list_colour = P.card if program == "converter" else P.select_tint
    arts = [
        Art(program, "bitmap", face, "combo-face", "Combo box face", combo_face(),
            "9x20; stretched sideways over the combo, so every column is the same; "
            "top-left pixel is the border colour (it paints the left and right edges)",
            [size_is(9, 20), pixel_is(0, 0, border), columns_identical]),
        Art(program, "bitmap", lst, "combo-list", "Drop-down item column background",
            flat_tile(86, 28, list_colour),
            "86x28; " + TILE_NOTE + ("; also the edit field's selection, so it stands out on the face"
                                     if program == "ripper" else ""),
            [size_is(86, 28), uniform]),
        Art(program, "bitmap", button, "combo-button", "Combo box arrow button", combo_button(),
            "18x20; drawn at the right end of the face; top and bottom rows and right column "
            "are the face's border colour",
            [size_is(18, 20), pixel_is(0, 0, border), pixel_is(17, 10, border),
             pixel_is(8, 19, border)]),
        Art(program, "bitmap", popup, "combo-popup", "Drop-down window background",
            flat_tile(143, 28, P.card),
            "143x28; " + TILE_NOTE + "; the list frame is drawn over it in the fixed light and dark colours",
            [size_is(143, 28), uniform]),
        Art(program, "bitmap", hot, "combo-hot-item", "Drop-down highlighted item",
            flat_tile(86, 28, P.accent),
            "86x28; " + TILE_NOTE + "; dark enough for the white item text drawn on it",
            [size_is(86, 28), uniform]),
        Art(program, "bitmap", scroll, "combo-scroll", "Drop-down scroll bar track and thumb",
            flat_tile(86, 28, P.scroll_track),
            "86x28; tiled under the track and inside the thumb, aligned with the parent's grid; "
            + TILE_NOTE,
            [size_is(86, 28), uniform]),
    ]
    return arts


def progress_set(back_number, fill_number):
    return [
        Art("ripper", "bitmap", back_number, "progress-back", "Progress bar background",
            progress_back(),
            "2x12; tiled sideways from x = 0, so every column is the same",
            [size_is(2, 12), columns_identical]),
        Art("ripper", "bitmap", fill_number, "progress-fill", "Progress bar fill",
            progress_fill(),
            "2x12; tiled sideways in whole tiles up to the filled length, so every column is the same",
            [size_is(2, 12), columns_identical]),
    ]


# --- push buttons whose captions the button kit draws ------------------------

def square_button(w, h, state):
    """A push button that may sit on a light or a dark surface: square, so
    no corner pixel shows the wrong background; the corner pixels are a
    half tone of border and face, which reads as a slight rounding on both."""
    s = new_rgb(w, h)
    cr = context(s)
    if state == "normal":
        top, bottom, border = P.button_top, P.button_bottom, P.button_border
    else:
        top, bottom, border = P.hover_top, P.hover_bottom, P.accent
    vgradient(cr, 0, 0, w, h, [(0.0, top), (1.0, bottom)])
    hline(cr, 0, w, 0, border)
    hline(cr, 0, w, h - 1, border)
    vline(cr, 0, 0, h, border)
    vline(cr, w - 1, 0, h, border)
    corner = mix(border, mix(top, bottom, 0.5), 0.5)
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        fill_rect(cr, x, y, 1, 1, corner)
    return s


def field_button(w, h, state, base, chevron_up=True):
    """A wide selector button (the profile picker's): a field with an arrow
    at its right; its caption is drawn by the button itself."""
    def paint(cr, w, h):
        if state == "normal":
            panel(cr, 0, 0, w, h, 4, [(0.0, P.field_top), (1.0, P.field_bottom)], P.field_border)
            arrow_colour = P.text_muted
        elif state == "hover":
            panel(cr, 0, 0, w, h, 4, [(0.0, P.field_top), (1.0, P.field_bottom)], P.accent)
            arrow_colour = P.accent
        else:
            panel(cr, 0, 0, w, h, 4, P.select_tint, P.accent_dark)
            arrow_colour = P.accent_dark
        vline(cr, w - 24, 4, h - 4, P.divider if state == "normal" else P.accent_soft)
        glyph.chevron(cr, w - 12.0, h / 2.0, 10, arrow_colour, up=chevron_up if state != "pressed"
                      else not chevron_up, width=1.6)
    return opaque_on(base, w, h, paint)
