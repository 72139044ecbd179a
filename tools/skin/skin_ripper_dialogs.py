"""The ripper's smaller windows: the docked settings panel, the About box,
the message box (a dark panel: its title and text are white) and the light
background of the small "Go to" choosers."""

import skin_glyphs as glyph
import skin_icons
from skin_paint import P, byte_rgb, context, hline, new_rgb, panel, paste, text, vgradient, vline
from skin_registry import Art, columns_identical, dark_at, light_at, pixel_is, size_is, uniform
from skin_ripper import BAND_H, band

PANEL_W, PANEL_H = 234, 580


def settings_panel():
    s = new_rgb(PANEL_W, PANEL_H, P.surface)
    cr = context(s)
    band(cr, 0, PANEL_W)
    glyph.sliders(cr, 20, 18, 15, P.slate_text, P.slate)
    text(cr, "Settings", 36, 18, 13, (1, 1, 1), bold=True, middle=True)
    # The option tree fills (10, 40) - (224, 540).
    panel(cr, 9, 39, PANEL_W - 18, PANEL_H - 78, 4, P.card, P.card_border)
    text(cr, "Options of the chosen profile.", PANEL_W / 2.0, 558, 11, P.text_muted, align="center")
    text(cr, "A choice applies at once.", PANEL_W / 2.0, 572, 11, P.text_faint, align="center")
    vline(cr, 0, 0, PANEL_H, P.frame_dark)
    vline(cr, PANEL_W - 1, 0, PANEL_H, P.frame_dark)
    hline(cr, 0, PANEL_W, PANEL_H - 1, P.frame_dark)
    return s


ABOUT_W, ABOUT_H = 430, 300


def about_box():
    s = new_rgb(ABOUT_W, ABOUT_H, P.card)
    cr = context(s)
    # Dark hero: the band (so the close button matches it), then the title's
    # white text at (0, 55).
    vgradient(cr, 0, BAND_H, ABOUT_W, 150 - BAND_H, [(0.0, P.slate), (1.0, P.slate_dark)])
    band(cr, 0, ABOUT_W)
    paste(s, skin_icons.ripper_app_icon(24), 9, 6)
    text(cr, "About", 40, 18, 12, P.slate_text, bold=True, middle=True)
    cx = ABOUT_W / 2.0
    text(cr, "Zennard", cx, 100, 15, P.accent_soft, bold=True, align="center")
    text(cr, "Rips DVD titles to files for players, phones and consoles.", cx, 126, 11,
         P.slate_muted, align="center")
    text(cr, "Chapters, audio tracks and subtitles of your choice,", cx, 178, 11, P.text,
         align="center")
    text(cr, "any part of a title, one title after another.", cx, 194, 11, P.text, align="center")
    text(cr, "Navigation by libdvdnav; encoding by FFmpeg.", cx, 224, 11, P.text_muted,
         align="center")
    vline(cr, 0, 0, ABOUT_H, P.frame_dark)
    vline(cr, ABOUT_W - 1, 0, ABOUT_H, P.frame_dark)
    hline(cr, 0, ABOUT_W, ABOUT_H - 1, P.frame_dark)
    return s


def message_corner(w, left):
    s = new_rgb(w, BAND_H)
    cr = context(s)
    band(cr, 0, w)
    vline(cr, 0 if left else w - 1, 0, BAND_H, P.frame_dark)
    return s


def chooser_band():
    s = new_rgb(8, 24)
    cr = context(s)
    vgradient(cr, 0, 0, 8, 23, [(0.0, P.header_top), (1.0, P.header_bottom)])
    hline(cr, 0, 8, 23, P.divider)
    return s


def chooser_body():
    s = new_rgb(8, 64)
    cr = context(s)
    vgradient(cr, 0, 0, 8, 64, [(0.0, P.card), (1.0, P.surface)])
    return s


def arts():
    frame = byte_rgb(P.frame_dark)
    return [
        Art("ripper", "bitmap", 256, "settings-panel", "Settings panel background", settings_panel(),
            "234x580, the panel's size beside the 580-high main window, stretched over it; the "
            "option tree covers (10,40)-(224,540); the close button sits on the band at (194,2)",
            [size_is(PANEL_W, PANEL_H), dark_at(150, 9, "(close button band)")]),
        Art("ripper", "bitmap", 415, "about-background", "About box background", about_box(),
            "430x300, copied at its own size; dark behind the white title at (0,55); the close "
            "button sits on the band at (390,2)",
            [size_is(ABOUT_W, ABOUT_H), dark_at(215, 64, "(white title)")]),
        Art("ripper", "bitmap", 420, "msgbox-top-left", "Message box title band, left corner",
            message_corner(8, True), "8x%d; at its own size; as high as the band" % BAND_H,
            [size_is(8, BAND_H), pixel_is(0, 0, frame)]),
        Art("ripper", "bitmap", 417, "msgbox-top-right", "Message box title band, right corner",
            message_corner(8, False), "8x%d; at its own size" % BAND_H,
            [size_is(8, BAND_H), pixel_is(7, 0, frame)]),
        Art("ripper", "bitmap", 418, "msgbox-centre", "Message box centre", new_rgb(8, 8, P.slate),
            "8x8; stretched over the inside, so it is one colour; dark for the white message text",
            [size_is(8, 8), uniform, dark_at(0, 0, "(white text)")]),
        Art("ripper", "bitmap", 135, "dialog-band", "Small dialogs' top band", chooser_band(),
            "8x24; stretched over the full width at its own height, so every column is the same; "
            "light for the grey heading text", [size_is(8, 24), columns_identical,
                                                light_at(0, 12, "(heading)")]),
        Art("ripper", "bitmap", 136, "dialog-body", "Small dialogs' body", chooser_body(),
            "8x64; stretched over the whole dialog, so every column is the same; light for the "
            "grey labels", [size_is(8, 64), columns_identical, light_at(0, 40, "(labels)")]),
    ]
