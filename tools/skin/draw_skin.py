#!/usr/bin/python3
"""Draws every skin bitmap and icon of the converter and the DVD ripper into
resources/skin/, checks each against what its control relies on, and writes
resources/skin/MANIFEST.md.

    /usr/bin/python3 tools/skin/draw_skin.py [--out DIR] [--sheet FILE]

Needs pycairo (Debian: python3-cairo) and the DejaVu and Liberation fonts
(fonts-dejavu-core, fonts-liberation). To restyle the skin, change the
palette and fonts below and run the script again.
"""

# --- palette -------------------------------------------------------------------
# One accent colour on calm light greys; a dark slate for picture areas and
# for the ripper's title bands, whose captions are drawn in white.
PALETTE = {
    # accent
    "accent": "#2D6CDF",
    "accent_light": "#5A8EF0",
    "accent_dark": "#1F54B5",
    "accent_soft": "#A9C4F5",
    "select_tint": "#DCE7FB",      # selections, checked and pressed states
    # light surfaces
    "surface": "#EEF1F5",          # window bodies
    "card": "#FFFFFF",             # lists, panels, fields
    "header_top": "#FFFFFF",
    "header_bottom": "#F3F5F8",
    "header_flat": "#F6F7F9",      # flat title bands (dialogs, panels)
    "footer": "#F4F6F9",
    "column": "#F4F6F9",           # the picker's category column
    # lines
    "border": "#B7BFCA",           # outer window borders
    "card_border": "#D3D9E1",
    "divider": "#E3E7ED",
    "field_border": "#BCC3CE",     # combo, edit and selector borders
    "field_border_strong": "#8E97A4",
    # fields and buttons
    "field_top": "#FFFFFF",
    "field_bottom": "#F5F7FA",
    "button_top": "#FFFFFF",
    "button_bottom": "#F1F3F6",
    "button_border": "#BCC3CE",
    "hover_top": "#F4F8FF",
    "hover_bottom": "#E6EEFC",
    "pressed_fill": "#D6E3FA",
    "ghost_hover": "#E2E8F1",      # icon buttons under the mouse, light surfaces
    # text
    "text": "#1E2228",
    "text_muted": "#6A7280",
    "text_faint": "#9AA2AD",
    # tracks
    "track_top": "#E9ECF0",
    "track_bottom": "#F7F8FA",
    "scroll_track": "#E4E7EC",
    # dark slate
    "slate": "#2B3038",
    "slate_light": "#3A404A",
    "slate_dark": "#1F2329",
    "slate_border": "#15181C",
    "slate_line": "#4A515C",
    "slate_text": "#E8EBF0",
    "slate_muted": "#9AA3AF",
    "slate_hover": "#4A525E",
    "frame_dark": "#4B525D",       # the ripper's one-colour window frame
    "disc_light": "#F2F4F7",
    "disc_mid": "#B9C1CC",
    # signals
    "danger": "#D9434B",
    "warning": "#F0A830",
    "warning_ink": "#3B2A05",
}

FONTS = {
    "sans": "DejaVu Sans",          # captions and labels
    "narrow": "Liberation Sans",    # long or tight labels
}

# --------------------------------------------------------------------------------

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True   # keep the source tree free of caches

import skin_paint  # noqa: E402


def configure():
    skin_paint.configure(PALETTE, FONTS)


def build_all(repo_root):
    """Every resource of both programs, as Art records."""
    import skin_controls
    import skin_icons
    import skin_converter
    import skin_converter_dialogs
    import skin_picker
    import skin_ripper
    import skin_ripper_dialogs
    import skin_ripper_picker

    arts = []
    arts += skin_controls.combo_set("converter", (133, 134, 210, 136, 327, 328))
    arts += skin_icons.program_icons("converter")
    main = skin_converter.main_window()
    arts += skin_converter.main_window_arts(main)
    arts += skin_converter_dialogs.arts()
    arts += skin_picker.arts(os.path.join(repo_root, "resources"))

    arts += skin_controls.combo_set("ripper", (137, 138, 139, 140, 253, 254))
    arts += skin_controls.progress_set(208, 209)
    arts += skin_icons.program_icons("ripper")
    ripper = skin_ripper.main_window()
    arts += skin_ripper.main_window_arts(ripper)
    arts += skin_ripper_dialogs.arts()
    arts += skin_ripper_picker.arts(os.path.join(repo_root, "resources"))
    return arts


def check_numbers(arts):
    seen = {}
    for art in arts:
        key = (art.program, art.kind, art.number)
        if key in seen:
            raise SystemExit("%s %s %d drawn twice (%s, %s)" % (art.program, art.kind, art.number,
                                                                seen[key], art.role))
        seen[key] = art.role


def write_pngs(arts, out_dir):
    for art in arts:
        path = os.path.join(out_dir, art.relative_path())
        os.makedirs(os.path.dirname(path), exist_ok=True)
        art.surface.write_to_png(path)
        if art.small is not None:
            path = os.path.join(out_dir, art.small_relative_path())
            os.makedirs(os.path.dirname(path), exist_ok=True)
            art.small.write_to_png(path)


def remove_stale(arts, out_dir):
    """Pictures whose number or role changed would otherwise linger and be
    found by their number."""
    wanted = {os.path.normpath(os.path.join(out_dir, a.relative_path())) for a in arts}
    wanted |= {os.path.normpath(os.path.join(out_dir, a.small_relative_path()))
               for a in arts if a.small is not None}
    for program in ("converter", "ripper"):
        for root, _, files in os.walk(os.path.join(out_dir, program)):
            for name in files:
                path = os.path.normpath(os.path.join(root, name))
                if name.endswith(".png") and path not in wanted:
                    os.remove(path)


def main():
    repo_root = os.path.normpath(os.path.join(HERE, "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(repo_root, "resources", "skin"))
    parser.add_argument("--sheet", help="also write a contact sheet of everything to this PNG")
    args = parser.parse_args()

    configure()
    arts = build_all(repo_root)
    check_numbers(arts)
    problems = [p for art in arts for p in art.failures()]
    if problems:
        for p in problems:
            print("FAIL", p, file=sys.stderr)
        raise SystemExit(1)
    write_pngs(arts, args.out)
    remove_stale(arts, args.out)
    import skin_manifest
    skin_manifest.write(arts, os.path.join(args.out, "MANIFEST.md"))
    if args.sheet:
        import contact_sheet
        contact_sheet.write(arts, args.sheet)
    print("%d resources drawn into %s" % (len(arts), args.out))


if __name__ == "__main__":
    main()
