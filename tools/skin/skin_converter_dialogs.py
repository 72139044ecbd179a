"""The converter's smaller windows: the docked settings panel, the About box,
the power-off countdown and the message box frame, with the buttons they
share."""

import math

import skin_glyphs as glyph
import skin_icons
from skin_paint import (P, byte_rgb, context, cut_magenta, fill_rect, hline, new_rgb, opaque_on,
                        panel, paste, path_mask, rrect_path, text, text_width, vgradient, vline)
from skin_registry import (Art, MAGENTA_BYTES, columns_identical, corners_are, free_of, light_at,
                           only_colours, pixel_is, rows_identical, size_is, uniform)

WHITE_B, MAGENTA_B = (255, 255, 255), MAGENTA_BYTES


# --- close button and its mask ---------------------------------------------------

def close_button(state):
    """39 x 17, but the settings panel shows only its top-left 16 x 16 through
    a round mask; so the button is a round badge in that corner, and the rest
    is the flat title band every user of it sits on."""
    def paint(cr, w, h):
        if state == "normal":
            cr.arc(8, 8, 7.5, 0, 2 * math.pi)
            cr.set_source_rgb(*P.divider)
            cr.fill()
            glyph.cross(cr, 8, 8, 11, P.text_muted, width=1.5)
        else:
            cr.arc(8, 8, 7.5, 0, 2 * math.pi)
            cr.set_source_rgb(*P.danger)
            cr.fill()
            glyph.cross(cr, 8, 8, 11, (1, 1, 1), width=1.5)
    return opaque_on(P.header_flat, 39, 17, paint)


def close_mask():
    return path_mask(16, 16, lambda cr: cr.arc(8, 8, 8, 0, 2 * math.pi))


# --- push buttons -------------------------------------------------------------------

BUTTON_SHAPE_W = 69   # the message box shows these 69 wide, the other windows 70


def _button_path(cr):
    rrect_path(cr, 0, 0, BUTTON_SHAPE_W, 22, 4)


def command_button(state):
    def paint(cr, w, h):
        fill = [(0.0, P.button_top), (1.0, P.button_bottom)] if state == "normal" else \
            [(0.0, P.hover_top), (1.0, P.hover_bottom)]
        panel(cr, 0, 0, BUTTON_SHAPE_W, h, 4, fill, P.button_border if state == "normal" else P.accent)
    return opaque_on(P.surface, 70, 22, paint)


def button_arts():
    normal, hot = command_button("normal"), command_button("hover")
    mask = path_mask(70, 22, _button_path)
    note = ("70x22; the shape is 69 px wide (the message box shows it 69 wide) and the mask cuts "
            "the last column and the rounded corners; the button writes its caption over it")
    close_n, close_h = close_button("normal"), close_button("hover")
    cmask = close_mask()
    return [
        Art("converter", "bitmap", 366, "button", "Push button (normal; mouse over in the About box)",
            normal, note, [size_is(70, 22), free_of(MAGENTA_BYTES, "magenta")]),
        Art("converter", "bitmap", 367, "button-hot", "Push button (mouse over and pressed; normal in the About box)",
            hot, note, [size_is(70, 22), free_of(MAGENTA_BYTES, "magenta")]),
        Art("converter", "bitmap", 362, "button-mask", "Push button mask", mask,
            "70x22; white inside the button's shape, magenta 255,0,255 outside",
            [size_is(70, 22), only_colours([WHITE_B, MAGENTA_B], "mask"), corners_are(MAGENTA_B),
             pixel_is(69, 11, MAGENTA_B), pixel_is(35, 11, WHITE_B)]),
        Art("converter", "bitmap", 346, "close", "Close button", close_n,
            "39x17; the cross sits in the top-left 16x16 (all the settings panel shows, through "
            "its round mask); the rest is the flat title-band colour the dialogs have there",
            [size_is(39, 17), light_at(30, 8, "(title band)")]),
        Art("converter", "bitmap", 343, "close-hot", "Close button, pressed and mouse over", close_h,
            "39x17; as the close button", [size_is(39, 17)]),
        Art("converter", "bitmap", 416, "close-mask", "Settings panel close button mask", cmask,
            "16x16; white inside the round button, magenta 255,0,255 outside",
            [size_is(16, 16), only_colours([WHITE_B, MAGENTA_B], "mask"), corners_are(MAGENTA_B),
             pixel_is(8, 8, WHITE_B)]),
    ]


# --- settings panel ------------------------------------------------------------------

PANEL_W, PANEL_H = 268, 530


def _panel_outline(cr):
    # Flush against the main window on the left, rounded on the right.
    rrect_path(cr, 0, 0, PANEL_W, PANEL_H, (0, 8, 8, 0))


def settings_panel():
    s = new_rgb(PANEL_W, PANEL_H, P.border)
    cr = context(s)
    rrect_path(cr, 0, 1, PANEL_W - 1, PANEL_H - 2, (0, 7, 7, 0))
    cr.clip()
    fill_rect(cr, 0, 0, PANEL_W, PANEL_H, P.surface)
    fill_rect(cr, 0, 0, PANEL_W, 36, P.header_flat)
    hline(cr, 0, PANEL_W, 36, P.card_border)
    glyph.sliders(cr, 22, 18, 16, P.accent, P.header_flat)
    text(cr, "Settings", 38, 18, 13, P.text, bold=True, middle=True)
    cr.reset_clip()
    # The option tree fills (10, 40) - (258, 490).
    panel(cr, 9, 39, 250, 452, 4, P.card, P.card_border)
    text(cr, "Options of the selected job.", PANEL_W / 2.0, 508, 11, P.text_muted, align="center")
    text(cr, "A choice applies at once.", PANEL_W / 2.0, 522, 11, P.text_faint, align="center")
    cut_magenta(s, _panel_outline)
    return s


# --- About box ---------------------------------------------------------------------

ABOUT_W, ABOUT_H = 430, 300


def about_box():
    s = new_rgb(ABOUT_W, ABOUT_H, P.border)
    cr = context(s)
    rrect_path(cr, 1, 1, ABOUT_W - 2, ABOUT_H - 2, 9)
    cr.clip()
    fill_rect(cr, 0, 0, ABOUT_W, ABOUT_H, P.card)
    # Flat where the close button sits, then a soft accent wash.
    fill_rect(cr, 0, 0, ABOUT_W, 20, P.header_flat)
    vgradient(cr, 0, 20, ABOUT_W, 140, [(0.0, P.header_flat), (1.0, P.hover_bottom)])
    hline(cr, 0, ABOUT_W, 160, P.divider)
    cr.reset_clip()
    paste(s, skin_icons.converter_app_icon(32), ABOUT_W // 2 - 16, 8)
    # The window writes its title at (0, 45), 430 x 18, in black.
    cx = ABOUT_W / 2.0
    text(cr, "Quorvix", cx, 86, 15, P.accent_dark, bold=True, align="center")
    text(cr, "Batch video conversion for portable players, phones,", cx, 112, 11, P.text_muted,
         align="center")
    text(cr, "game consoles, HD televisions and the web.", cx, 127, 11, P.text_muted, align="center")
    text(cr, "MP4 \u00b7 MOV \u00b7 3GP \u00b7 WMV \u00b7 AVI \u00b7 FLV \u00b7 RealMedia \u00b7 MPEG \u00b7 MP3 \u00b7 AAC",
         cx, 185, 11, P.text, align="center")
    text(cr, "Decoding and encoding by FFmpeg; media details by MediaInfo.", cx, 210, 11,
         P.text_muted, align="center")

    def outline(cr):
        rrect_path(cr, 0, 0, ABOUT_W, ABOUT_H, 10)
    cut_magenta(s, outline)
    return s


# --- power-off countdown ------------------------------------------------------------

COUNT_W, COUNT_H = 350, 178
COUNT_DIGIT = (234, 82, 9, 14)
COUNT_OK, COUNT_CANCEL = (87, 131, 83, 23), (195, 131, 83, 23)


def countdown_box():
    s = new_rgb(COUNT_W, COUNT_H, P.border)
    cr = context(s)
    fill_rect(cr, 1, 1, COUNT_W - 2, COUNT_H - 2, P.card)
    fill_rect(cr, 1, 1, COUNT_W - 2, 31, P.header_flat)
    hline(cr, 1, COUNT_W - 1, 32, P.card_border)
    text(cr, "Power off", 14, 17, 12, P.text, bold=True, middle=True)
    fill_rect(cr, 1, 120, COUNT_W - 2, COUNT_H - 121, P.footer)
    hline(cr, 1, COUNT_W - 1, 120, P.divider)

    # The window writes the seconds left in red at (234, 82); the sentence
    # is laid out around that place.
    dx, dy, dw, dh = COUNT_DIGIT
    baseline = dy + 12
    lead = "The computer powers off in"
    lead_w = text_width(cr, lead, 12)
    x0 = dx - 5 - lead_w
    text(cr, "All conversions are finished.", x0, baseline - 22, 12, P.text, bold=True)
    text(cr, lead, x0, baseline, 12, P.text)
    text(cr, "seconds.", dx + dw + 5, baseline, 12, P.text)
    paste(s, skin_icons.message_icon("warning"), int(x0) - 44, baseline - 34)

    # The two buttons have no captions of their own; their words are here.
    for (x, y, w, h), label, primary in ((COUNT_OK, "Power off", True),
                                         (COUNT_CANCEL, "Cancel", False)):
        if primary:
            panel(cr, x, y, w, h, 4, [(0.0, P.accent_light), (1.0, P.accent)], P.accent_dark)
            ink = (1, 1, 1)
        else:
            panel(cr, x, y, w, h, 4, [(0.0, P.button_top), (1.0, P.button_bottom)], P.button_border)
            ink = P.text
        text(cr, label, x + w / 2.0, y + h / 2.0, 12, ink, bold=primary, align="center", middle=True)
    return s


# --- message box frame -------------------------------------------------------------

TOP_H, BOTTOM_H, CORNER_W, SIDE_W = 30, 36, 8, 1


def _top_piece(w, left, right):
    s = new_rgb(w, TOP_H, P.header_flat)
    cr = context(s)
    hline(cr, 0, w, 0, P.border)
    hline(cr, 0, w, TOP_H - 1, P.card_border)
    if left:
        vline(cr, 0, 0, TOP_H, P.border)
    if right:
        vline(cr, w - 1, 0, TOP_H, P.border)
    return s


def _bottom_piece(w, left, right):
    s = new_rgb(w, BOTTOM_H, P.footer)
    cr = context(s)
    hline(cr, 0, w, 0, P.divider)
    hline(cr, 0, w, BOTTOM_H - 1, P.border)
    if left:
        vline(cr, 0, 0, BOTTOM_H, P.border)
    if right:
        vline(cr, w - 1, 0, BOTTOM_H, P.border)
    return s


def message_frame_arts():
    border = byte_rgb(P.border)
    stretched_across = "stretched sideways between the corners, so every column is the same"
    stretched_down = "stretched downwards between the corners, so every row is the same"
    pieces = [
        (382, "msgbox-top-left", "Message box top-left corner", _top_piece(CORNER_W, True, False),
         "%dx%d; at its own size; the title is written on its light band" % (CORNER_W, TOP_H),
         [size_is(CORNER_W, TOP_H), pixel_is(0, 0, border), light_at(4, 15, "(title band)")]),
        (377, "msgbox-top", "Message box top edge", _top_piece(CORNER_W, False, False),
         "%dx%d; same height as the top corners; %s; light band for the black title"
         % (CORNER_W, TOP_H, stretched_across),
         [size_is(CORNER_W, TOP_H), columns_identical, light_at(4, 15, "(title band)")]),
        (385, "msgbox-top-right", "Message box top-right corner", _top_piece(CORNER_W, False, True),
         "%dx%d; at its own size" % (CORNER_W, TOP_H),
         [size_is(CORNER_W, TOP_H), pixel_is(CORNER_W - 1, 0, border)]),
        (380, "msgbox-left", "Message box left edge", new_rgb(SIDE_W, 8, P.border),
         "%dx8; %s" % (SIDE_W, stretched_down), [size_is(SIDE_W, 8), rows_identical]),
        (383, "msgbox-right", "Message box right edge", new_rgb(SIDE_W, 8, P.border),
         "%dx8; %s" % (SIDE_W, stretched_down), [size_is(SIDE_W, 8), rows_identical]),
        (381, "msgbox-bottom-left", "Message box bottom-left corner", _bottom_piece(CORNER_W, True, False),
         "%dx%d; at its own size; the buttons sit on this footer band" % (CORNER_W, BOTTOM_H),
         [size_is(CORNER_W, BOTTOM_H), pixel_is(0, BOTTOM_H - 1, border)]),
        (379, "msgbox-bottom", "Message box bottom edge", _bottom_piece(CORNER_W, False, False),
         "%dx%d; same height as the bottom corners; %s" % (CORNER_W, BOTTOM_H, stretched_across),
         [size_is(CORNER_W, BOTTOM_H), columns_identical]),
        (384, "msgbox-bottom-right", "Message box bottom-right corner", _bottom_piece(CORNER_W, False, True),
         "%dx%d; at its own size" % (CORNER_W, BOTTOM_H),
         [size_is(CORNER_W, BOTTOM_H), pixel_is(CORNER_W - 1, BOTTOM_H - 1, border)]),
        (378, "msgbox-centre", "Message box centre", new_rgb(8, 8, P.card),
         "8x8; stretched over the inside, so it is one colour; light for the black message text",
         [size_is(8, 8), uniform, light_at(0, 0, "(message text)")]),
    ]
    return [Art("converter", "bitmap", n, role, title, s, note, checks)
            for n, role, title, s, note, checks in pieces]


def arts():
    result = button_arts()
    result.append(Art("converter", "bitmap", 184, "settings-panel", "Settings panel background",
                      settings_panel(),
                      "268x530 (the panel's size beside the 530-high main window); magenta 255,0,255 "
                      "outside the outline, which is square on the docked left side and rounded on the "
                      "right; the option tree covers (10,40)-(258,490)",
                      [size_is(PANEL_W, PANEL_H), pixel_is(PANEL_W - 1, 0, MAGENTA_B),
                       pixel_is(PANEL_W - 1, PANEL_H - 1, MAGENTA_B), pixel_is(0, 0, byte_rgb(P.border)),
                       light_at(250, 24, "(close button band)")]))
    result.append(Art("converter", "bitmap", 240, "about-background", "About box background", about_box(),
                      "430x300; magenta 255,0,255 outside the rounded outline; light behind the black "
                      "title at (0,45)", [size_is(ABOUT_W, ABOUT_H), corners_are(MAGENTA_B),
                                          light_at(215, 54, "(title)")]))
    result.append(Art("converter", "bitmap", 235, "shutdown-countdown", "Power-off countdown background",
                      countdown_box(),
                      "350x178; light behind the red seconds at (234,82); carries the words of its two "
                      "caption-less buttons at (87,131) and (195,131)",
                      [size_is(COUNT_W, COUNT_H), light_at(238, 89, "(red seconds)")]))
    result += message_frame_arts()
    return result
