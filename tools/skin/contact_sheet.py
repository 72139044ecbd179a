"""A contact sheet for reviewing the skin: the main windows, dialogs and
drop-downs put together the way their controls draw them, then every
picture on its own with its number and size."""

import cairo

from skin_paint import Pixels, context, new_argb, new_rgb, text, text_width

DESKTOP = (0.45, 0.50, 0.56)


# --- pasting the way the controls do ---------------------------------------------

def keyed(surface, key):
    """The picture with its key colour made transparent."""
    w, h = surface.get_width(), surface.get_height()
    out = new_argb(w, h)
    src, dst = Pixels(surface), Pixels(out)
    for y in range(h):
        for x in range(w):
            r, g, b, _ = src.get(x, y)
            if (r, g, b) != key:
                dst.set(x, y, r, g, b, 255)
    dst.done()
    return out


def masked(surface, mask):
    w = min(surface.get_width(), mask.get_width())
    h = min(surface.get_height(), mask.get_height())
    out = new_argb(w, h)
    src, m, dst = Pixels(surface), Pixels(mask), Pixels(out)
    for y in range(h):
        for x in range(w):
            if m.get(x, y)[:3] == (255, 255, 255):
                r, g, b, _ = src.get(x, y)
                dst.set(x, y, r, g, b, 255)
    dst.done()
    return out


def put(cr, surface, x, y, w=None, h=None, clip=None):
    cr.save()
    if clip:
        cr.rectangle(*clip)
        cr.clip()
    cr.translate(x, y)
    if w is not None:
        cr.scale(w / surface.get_width(), h / surface.get_height())
    cr.set_source_surface(surface, 0, 0)
    if w is not None:
        cr.get_source().set_filter(cairo.FILTER_NEAREST)
    cr.paint()
    cr.restore()


def caption(cr, s, x, y, w, h, colour=(0, 0, 0), size=11, bold=False, align="center"):
    if align == "center":
        text(cr, s, x + w / 2.0, y + h / 2.0, size, colour, bold=bold, align="center", middle=True)
    else:
        text(cr, s, x, y + h / 2.0, size, colour, bold=bold, middle=True)


class Skin:
    def __init__(self, arts):
        self.by = {(a.program, a.kind, a.number): a.surface for a in arts}

    def __call__(self, program, number, kind="bitmap"):
        return self.by[(program, kind, number)]


def combo(cr, bitmap, x, y, w, label, face, button):
    """The skinned combo's face: face stretched, its top-left pixel down
    both sides, the button at the right end, the text at (3, 2)."""
    f, b = bitmap(face), bitmap(button)
    put(cr, f, x, y, w, f.get_height())
    edge = Pixels(f).get(0, 0)
    cr.set_source_rgb(*(c / 255.0 for c in edge[:3]))
    cr.rectangle(x, y + 1, 1, b.get_height() - 1)
    cr.rectangle(x + w - 1, y, 1, b.get_height())
    cr.fill()
    put(cr, b, x + w - b.get_width(), y)
    caption(cr, label, x + 3, y + 2, w - 21, 16, align="left")


def drop_down(cr, bitmap, x, y, w, items, hot, visible, light=(0xFA / 255.0,) * 3,
              dark=(0xDC / 255.0,) * 3, numbers=(136, 134, 327, 328)):
    popup, column, hot_tile, scroll = (bitmap(n) for n in numbers)
    item_h = 17
    scrolling = len(items) > visible
    h = visible * item_h + 5
    width = w
    cr.save()
    cr.rectangle(x + 1, y + 1, width - 2, h - 2)
    cr.clip()
    _tile(cr, popup, x, y, width, h)
    cr.restore()
    cr.set_source_rgb(*light)
    cr.rectangle(x, y, width, 1)
    cr.rectangle(x, y, 1, h)
    cr.fill()
    cr.set_source_rgb(*dark)
    cr.rectangle(x, y + h - 1, width, 1)
    cr.rectangle(x + width - 1, y, 1, h)
    cr.fill()
    right = width - (15 if scrolling else 5)
    cr.save()
    cr.rectangle(x + 5, y + 3, right - 5, h - 6)
    cr.clip()
    _tile(cr, column, x, y, width, h)
    cr.restore()
    for i, label in enumerate(items[:visible]):
        top = y + 3 + i * item_h
        if i == hot:
            cr.save()
            cr.rectangle(x + 5, top + 1, right - 5, item_h - 2 + 3)
            cr.clip()
            _tile(cr, hot_tile, x, top, width, item_h + 4)
            cr.restore()
            caption(cr, label, x + 8, top + 2, right, 14, colour=(1, 1, 1), align="left")
        else:
            caption(cr, label, x + 7, top + 1, right, 14, align="left")
    if scrolling:
        sx, sh = x + width - 13, h - 1
        cr.save()
        cr.rectangle(sx + 1, y + 2, 11, sh - 2)
        cr.clip()
        _tile(cr, scroll, sx, y + 1, 13, sh)
        cr.restore()
        sl, sd = (0x81 / 255.0, 0x86 / 255.0, 0x93 / 255.0), (0x64 / 255.0,) * 3
        for colour, rects in ((sd, [(sx, y + 1, 13, 1), (sx, y + 1, 1, sh)]),
                              (sl, [(sx + 12, y + 1, 1, sh), (sx, y + sh, 13, 1)])):
            cr.set_source_rgb(*colour)
            for r in rects:
                cr.rectangle(*r)
            cr.fill()
        t, l = 5 + 4, int((sh - 9) * visible / len(items))
        cr.set_source_rgb(*sl)
        cr.rectangle(sx + 1, y + 1 + t - 4, 11, 1)
        cr.rectangle(sx + 1, y + 1 + t - 4, 1, l + 8)
        cr.fill()
        cr.set_source_rgb(*sd)
        cr.rectangle(sx + 11, y + 1 + t - 4, 1, l + 8)
        cr.rectangle(sx + 1, y + 1 + t + l + 4, 11, 1)
        cr.fill()
        m = y + 1 + t + l // 2
        for k in range(6):
            cr.set_source_rgb(*(sl if k % 2 == 0 else sd))
            cr.rectangle(sx + 2, m - 2 + k, 9, 1)
            cr.fill()
    return h


def _tile(cr, tile, x, y, w, h):
    pattern = cairo.SurfacePattern(tile)
    pattern.set_extend(cairo.EXTEND_REPEAT)
    m = cairo.Matrix()
    m.translate(-x, -y)
    pattern.set_matrix(m)
    cr.set_source(pattern)
    cr.rectangle(x, y, w, h)
    cr.fill()


def nine_piece(cr, bitmap, x, y, w, h, tl, t, tr, l, r, bl, b, br, c):
    TL, T, TR, L, R, BL, B, BR, C = (bitmap(n) for n in (tl, t, tr, l, r, bl, b, br, c))
    put(cr, TL, x, y)
    put(cr, TR, x + w - TR.get_width(), y)
    put(cr, T, x + TL.get_width(), y, w - TL.get_width() - TR.get_width(), T.get_height())
    put(cr, BL, x, y + h - BL.get_height())
    put(cr, BR, x + w - BR.get_width(), y + h - BR.get_height())
    put(cr, B, x + BL.get_width(), y + h - B.get_height(), w - BL.get_width() - BR.get_width(),
        B.get_height())
    put(cr, L, x, y + TL.get_height(), L.get_width(), h - TL.get_height() - BL.get_height())
    put(cr, R, x + w - R.get_width(), y + TR.get_height(), R.get_width(),
        h - TR.get_height() - BR.get_height())
    put(cr, C, x + L.get_width(), y + T.get_height(), w - L.get_width() - R.get_width(),
        h - T.get_height() - B.get_height())


GREEN, MAGENTA = (0, 255, 0), (255, 0, 255)


# --- the converter ---------------------------------------------------------------

def converter_main(skin):
    bm = lambda n: skin("converter", n)
    s = new_rgb(800 + 268, 530, DESKTOP)
    cr = context(s)
    put(cr, keyed(bm(129), MAGENTA), 0, 0, 800, 530)
    caption(cr, "Velk Video Converter Version 5.4.2", 154, 10, 491, 18, bold=True, size=12, align="left")
    for n, x in ((353, 35), (357, 188), (355, 324), (359, 458)):
        put(cr, keyed(bm(n), GREEN), x, 78)
    put(cr, bm(344), 724, 1)
    put(cr, bm(418), 755, 1)
    put(cr, keyed(bm(389), GREEN), 712, 44)
    put(cr, keyed(bm(386), GREEN), 752, 44)
    put(cr, bm(348), 19, 121)
    put(cr, bm(132), 593, 89)
    put(cr, bm(212), 592, 230, 178, 11)
    x, g = 29, 117
    put(cr, bm(213), 592 + x, 230)
    put(cr, bm(214), 592 + g + 17, 230)
    put(cr, bm(215), 592 + x + 15, 230, g - x + 2, 11, clip=(592 + x + 15, 230, g - x + 2, 11))
    caption(cr, "00:00:12 / 00:01:45", 614, 250, 128, 18, colour=(1, 1, 1), bold=True)
    for n, x in ((374, 593), (372, 630), (376, 667)):
        put(cr, keyed(bm(n), GREEN), x, 272)
    put(cr, keyed(bm(375), GREEN), 593, 272)
    for y, label in ((336, "640x480"), (382, "Normal"), (425, "Higher"), (469, "2(Stereo)")):
        combo(cr, bm, 638, y, 130, label, 133, 210)
    put(cr, bm(283), 105, 452)
    caption(cr, "iPod Video MPEG-4 320x240", 109, 452, 360, 22, align="left", size=12)
    for (x, y), label in (((494, 452), "Setting"), ((423, 476), "Browse"), ((494, 476), "Open")):
        put(cr, masked(bm(366), bm(362)), x, y)
        caption(cr, label, x, y, 70, 22, size=12)
    caption(cr, "/home/sam/Videos/Velk Video Converter/", 109, 478, 290, 18, align="left")
    put(cr, keyed(bm(184), MAGENTA), 800, 0)
    put(cr, masked(bm(346), bm(416)), 800 + 238, 10, clip=(800 + 238, 10, 16, 16))
    return s


def converter_dialogs(skin):
    bm = lambda n: skin("converter", n)
    ic = lambda n: skin("converter", n, "icon")
    s = new_rgb(1100, 360, DESKTOP)
    cr = context(s)
    # Message box, Yes / No with the information icon.
    x0, y0, W, H = 20, 20, 220, 116
    nine_piece(cr, bm, x0, y0, W, H, 382, 377, 385, 380, 383, 381, 379, 384, 378)
    put(cr, ic(209), x0 + 10, y0 + (H - 32) // 2)
    caption(cr, "Information", x0 + 10, y0 + 8, 120, 16, bold=True, size=12, align="left")
    caption(cr, "Remove the completed option", x0 + 48, y0 + 50, 160, 16, align="left", size=12)
    put(cr, bm(346), x0 + W - 44, y0 + 1)
    for label, bx in (("Yes", W // 2 - 72), ("No", W // 2 + 2)):
        put(cr, masked(bm(366), bm(362)), x0 + bx, y0 + H - 27, clip=(x0 + bx, y0 + H - 27, 69, 22))
        caption(cr, label, x0 + bx, y0 + H - 27, 69, 22, size=12)
    # Error box, OK only.
    x0, y0, W, H = 20, 170, 300, 130
    nine_piece(cr, bm, x0, y0, W, H, 382, 377, 385, 380, 383, 381, 379, 384, 378)
    put(cr, ic(206), x0 + 10, y0 + (H - 32) // 2)
    caption(cr, "Error", x0 + 10, y0 + 8, 120, 16, bold=True, size=12, align="left")
    caption(cr, "Don't support  the file format", x0 + 48, y0 + 50, 200, 16, align="left", size=12)
    caption(cr, "convertion temporarily!", x0 + 48, y0 + 64, 200, 16, align="left", size=12)
    put(cr, bm(343), x0 + W - 44, y0 + 1)
    put(cr, masked(bm(367), bm(362)), x0 + W // 2 - 35, y0 + H - 27, clip=(x0 + W // 2 - 35, y0 + H - 27, 69, 22))
    caption(cr, "OK", x0 + W // 2 - 35, y0 + H - 27, 69, 22, size=12)
    # About box.
    x0, y0 = 340, 20
    put(cr, keyed(bm(240), MAGENTA), x0, y0)
    caption(cr, "Velk Video Converter Version 5.4.2", x0, y0 + 45, 430, 18, bold=True, size=12)
    put(cr, bm(346), x0 + 386, y0 + 1)
    put(cr, masked(bm(367), bm(362)), x0 + 151, y0 + 244)
    caption(cr, "OK", x0 + 151, y0 + 244, 70, 22, size=12)
    # Countdown.
    x0, y0 = 790, 20
    put(cr, bm(235), x0, y0)
    text(cr, "9", x0 + 234, y0 + 95, 17, (1, 0, 0), bold=True)
    # Drop-downs.
    combo(cr, bm, 790, 220, 130, "Normal", 133, 210)
    drop_down(cr, bm, 790, 238, 130, ["Highest", "Higher", "Normal", "Lower", "Lowest"], 2, 5)
    combo(cr, bm, 940, 220, 130, "640x480", 133, 210)
    drop_down(cr, bm, 940, 238, 140, ["320x240", "376x240", "480x320", "640x480", "720x480",
                                      "1280x720", "1920x1080"], 3, 5)
    return s


def converter_picker(skin):
    bm = lambda n: skin("converter", n)
    s = new_rgb(463 * 2 + 60, 339 + 40, DESKTOP)
    cr = context(s)
    for index, (x0, cat, hot_cat, hot_row, top) in enumerate(((20, 0, 0, 1, 0), (503, 11, 11, 2, 6))):
        y0 = 20
        put(cr, bm(262), x0, y0)
        normal, hot = bm(276), bm(277)
        for i in range(12):
            y = y0 + 6 + 25 * i
            src = hot if i == hot_cat else normal
            put(cr, src, x0 + 4, y - 25 * i, clip=(x0 + 4, y, 145, 25))
        strips = {0: (306, 307), 11: (408, 403)}[cat]
        n = {0: 13, 11: 38}[cat]
        offset = 0 if top == 0 else 15
        rows = range(top, min(top + 6, n))
        for slot, r in enumerate(rows):
            y = y0 + 21 + 48 * slot - (15 if top == 0 else 0)
            src = bm(strips[1] if r == top + hot_row else strips[0])
            put(cr, src, x0 + 156, y - 48 * r, clip=(x0 + 156, y, 304, 48))
        if top > 0:
            put(cr, bm(278), x0 + 153, y0 + 1)
        put(cr, bm(279), x0 + 153, y0 + 321)
        put(cr, bm(402), x0 + 1, y0 + 321)
        del offset
    return s


# --- the ripper ----------------------------------------------------------------------

def ripper_main(skin):
    bm = lambda n: skin("ripper", n)
    s = new_rgb(780 + 234, 580, DESKTOP)
    cr = context(s)
    nine_piece(cr, bm, 0, 0, 780, 580, 425, 421, 424, 419, 419, 419, 419, 419, 423)
    caption(cr, "Velk DVD Ripper 4.3.2", 40, 7, 380, 18, colour=(1, 1, 1), bold=True, size=12, align="left")
    put(cr, keyed(bm(331), GREEN), 709, 2)
    put(cr, keyed(bm(329), GREEN), 740, 2)
    combo(cr, bm, 80, 44, 178, "English (AC-3 5.1)", 137, 139)
    combo(cr, bm, 357, 44, 178, "No subtitle", 137, 139)
    put(cr, bm(422), 14, 78)
    put(cr, bm(223), 585, 301)
    for y, label in ((103, "720x480"), (154, "Normal"), (206, "Normal"), (253, "2(Stereo)")):
        combo(cr, bm, 630, y, 100, label, 137, 139)
    for n, x in ((287, 51), (291, 97), (274, 141), (325, 202), (272, 249), (283, 294), (285, 340),
                 (327, 385)):
        put(cr, keyed(bm(n), GREEN), x, 409)
    put(cr, keyed(bm(288), GREEN), 51, 409)
    put(cr, bm(403), 445, 409)
    put(cr, bm(402), 489, 409)
    for x in (619, 638, 657, 686, 704, 723):
        cr.set_source_rgb(0x52 / 255.0, 0x53 / 255.0, 0x59 / 255.0)
        cr.rectangle(x, 460, 16, 14)
        cr.fill()
        caption(cr, "00", x, 460, 16, 14, colour=(1, 1, 1), size=10)
    put(cr, keyed(bm(337), GREEN), 590, 483)
    put(cr, keyed(bm(333), GREEN), 630, 483)
    put(cr, bm(269), 115, 467)
    caption(cr, "iPod Video MPEG-4 320x240", 119, 467, 360, 22, align="left", size=12)
    put(cr, bm(263), 493, 467)
    caption(cr, "    Setting", 493, 467, 69, 22, size=12)
    f = bm(137)
    put(cr, f, 115, 497, 282, 22)
    caption(cr, "/home/sam/Videos/Velk DVD Ripper/", 118, 497, 270, 22, align="left")
    put(cr, bm(265), 403, 497)
    caption(cr, "     Browse...", 403, 497, 87, 22, size=12)
    put(cr, bm(264), 493, 497)
    caption(cr, "     Open", 493, 497, 69, 22, size=12)
    caption(cr, "iPod Video MPEG-4 320x240: MPEG-4 320x240 768 kbps, AAC 128 kbps stereo", 25, 528, 700, 15,
            align="left")
    for x, label in ((25, "Title 1, chapter 3"), (190, "Playing"), (270, ""), (440, "")):
        caption(cr, label, x, 555, 140, 15, align="left")
    put(cr, keyed(bm(408), GREEN), 583, 538)
    put(cr, keyed(bm(413), GREEN), 619, 538)
    put(cr, bm(256), 780, 0)
    put(cr, masked(bm(329), bm(338)), 780 + 194, 2)
    return s


def ripper_dialogs(skin):
    bm = lambda n: skin("ripper", n)
    ic = lambda n: skin("ripper", n, "icon")
    s = new_rgb(1180, 340, DESKTOP)
    cr = context(s)
    x0, y0, W, H = 20, 20, 240, 116
    nine_piece(cr, bm, x0, y0, W, H, 420, 421, 417, 419, 419, 419, 419, 419, 418)
    put(cr, ic(437), x0 + 10, y0 + (H - 32) // 2)
    caption(cr, "question", x0 + 10, y0 + 8, 120, 16, colour=(1, 1, 1), bold=True, size=12, align="left")
    caption(cr, "It is converting now, do you", x0 + 48, y0 + 50, 180, 16, colour=(1, 1, 1), align="left")
    caption(cr, "really want to close the program ?", x0 + 48, y0 + 64, 180, 16, colour=(1, 1, 1), align="left")
    put(cr, masked(bm(329), bm(338)), x0 + W - 40, y0 + 2)
    for label, bx in (("Yes", W // 2 - 72), ("No", W // 2 + 2)):
        put(cr, bm(263), x0 + bx, y0 + H - 40)
        caption(cr, label, x0 + bx, y0 + H - 40, 69, 22, size=12)
    # A chooser on the shared dialog background.
    x0, y0, W, H = 20, 170, 326, 127
    put(cr, bm(136), x0, y0, W, H)
    b = bm(135)
    put(cr, b, x0, y0, W, b.get_height())
    cr.set_source_rgb(0xB3 / 255.0, 0xB3 / 255.0, 0xB3 / 255.0)
    cr.rectangle(x0, y0, W, 1)
    cr.rectangle(x0, y0, 1, H)
    cr.fill()
    cr.set_source_rgb(0x60 / 255.0, 0x60 / 255.0, 0x60 / 255.0)
    cr.rectangle(x0, y0 + H - 1, W, 1)
    cr.rectangle(x0 + W - 1, y0, 1, H)
    cr.fill()
    caption(cr, "Play DVD Title:", x0 + 5, y0 + 5, 200, 15, colour=(0x50 / 255.0,) * 3, bold=True,
            size=11, align="left")
    caption(cr, "Title:", x0 + 45, y0 + 46, 60, 15, colour=(0x50 / 255.0,) * 3, bold=True, size=11, align="left")
    combo(cr, bm, x0 + 105, y0 + 43, 180, "TITLE_03", 137, 139)
    for bx, label in ((65, "OK"), (185, "Cancel")):
        cr.set_source_rgb(0.85, 0.87, 0.9)
        cr.rectangle(x0 + bx, y0 + 80, 92, 27)
        cr.fill()
        caption(cr, label, x0 + bx, y0 + 80, 92, 27)
    # About box.
    x0, y0 = 370, 20
    put(cr, bm(415), x0, y0)
    caption(cr, "Velk DVD Ripper 4.3.2", x0, y0 + 55, 430, 18, colour=(1, 1, 1), bold=True, size=12)
    put(cr, bm(263), x0 + 150, y0 + 260)
    caption(cr, "OK", x0 + 150, y0 + 260, 69, 22, size=12)
    put(cr, masked(bm(329), bm(338)), x0 + 390, y0 + 2)
    # Drop-down and progress bar.
    combo(cr, bm, 830, 30, 178, "English (AC-3 5.1)", 137, 139)
    drop_down(cr, bm, 830, 48, 190, ["English (AC-3 5.1)", "Fran\u00e7ais (AC-3 5.1)", "Espa\u00f1ol (AC-3 2.0)",
                                     "Director's commentary", "Deutsch (DTS 5.1)", "Italiano (AC-3 2.0)",
                                     "Nederlands (AC-3 2.0)"], 1, 5, numbers=(140, 138, 253, 254))
    _tile(cr, bm(208), 830, 200, 200, 12)
    _tile(cr, bm(209), 830, 200, 72, 12)
    f = bm(137)
    put(cr, f, 830, 230, 200, 22)
    cr.save()
    cr.rectangle(851, 233, 18, 16)
    cr.clip()
    _tile(cr, bm(138), 830, 230, 200, 22)
    cr.restore()
    caption(cr, "12.5", 833, 230, 100, 22, align="left")
    return s


# --- the sheet ----------------------------------------------------------------------

def _grid(arts, width):
    """Shelf packing of every picture; tall label strips show their top
    rows at full size rather than shrinking to unreadable slivers."""
    cells = []
    for a in arts:
        s = a.surface
        w, h = s.get_width(), s.get_height()
        if w <= 320 and h > 300:
            scale, shown_h = 1.0, 300
        else:
            scale = min(1.0, 300.0 / w, 300.0 / h)
            if max(w, h) <= 40:
                scale = 2.0
            shown_h = h
        cells.append((a, s, scale, shown_h))
    x, y, shelf, placed = 10, 10, 0, []
    measure = context(new_rgb(4, 4))
    for a, s, scale, shown_h in cells:
        cw = max(int(s.get_width() * scale), int(text_width(measure, _label(a, s, shown_h), 10))) + 14
        ch = int(shown_h * scale) + 30
        if x + cw > width:
            x, y, shelf = 10, y + shelf + 8, 0
        placed.append((a, s, scale, shown_h, x, y))
        x += cw
        shelf = max(shelf, ch)
    return placed, y + shelf + 10


def _label(art, surface, shown_h):
    return "%s %s %d, %dx%d%s" % ("conv" if art.program == "converter" else "rip", art.kind,
                                  art.number, surface.get_width(), surface.get_height(),
                                  " (top)" if shown_h < surface.get_height() else "")


def write(arts, path):
    skin = Skin(arts)
    boards = [("Converter: main window with settings panel", converter_main(skin)),
              ("Converter: message boxes, About, countdown, drop-downs", converter_dialogs(skin)),
              ("Converter: profile picker (category 0, then RealMedia paged down)", converter_picker(skin)),
              ("Ripper: main window with settings panel", ripper_main(skin)),
              ("Ripper: message box, chooser, About, drop-down, progress, edit", ripper_dialogs(skin))]
    width = max(b.get_width() for _, b in boards) + 40
    placed, grid_h = _grid(arts, width - 20)
    height = sum(b.get_height() + 40 for _, b in boards) + grid_h + 40
    sheet = new_rgb(width, height, (0.93, 0.94, 0.95))
    cr = context(sheet)
    y = 10
    for title, board in boards:
        text(cr, title, 20, y + 18, 14, (0.1, 0.1, 0.1), bold=True)
        put(cr, board, 20, y + 28)
        y += board.get_height() + 40
    for a, s, scale, shown_h, x, gy in placed:
        gx, gy = x + 10, y + gy
        cr.save()
        cr.translate(gx, gy + 18)
        cr.scale(scale, scale)
        cr.set_source_rgb(0.8, 0.8, 0.8)
        cr.rectangle(-1, -1, s.get_width() + 2, shown_h + 2)
        cr.fill()
        cr.rectangle(0, 0, s.get_width(), shown_h)
        cr.clip()
        cr.set_source_surface(s, 0, 0)
        cr.get_source().set_filter(cairo.FILTER_NEAREST)
        cr.paint()
        cr.restore()
        text(cr, _label(a, s, shown_h), gx, gy + 12, 10, (0.2, 0.2, 0.2))
    sheet.write_to_png(path)
