"""resources/skin/MANIFEST.md: every picture with its number, file, size,
role and the promise it keeps."""

HEADER = """# Skin resources

Drawn by `tools/skin/draw_skin.py` (pycairo, DejaVu Sans and Liberation Sans);
do not edit the PNGs by hand: change the script and run it again.

- Bitmaps are opaque RGB PNGs, looked up by the number before the first `-`.
- Icons are RGBA PNGs, 32x32; where a window also needs a small icon, a
  16x16 twin with the same number sits beside it (`NNN-role-16.png`); the
  loader picks an icon by its width.
- Pure green (0,255,0) marks the transparent parts of image buttons; magenta
  (255,0,255) marks what lies outside a shaped window or a button mask;
  masks are white inside the shape.
- "Drawn over the window at (x,y)" means the picture repeats the window
  background under that place, so it blends in exactly.

"""


def _row(art):
    w, h = art.size
    files = "`%s`" % art.relative_path()
    if art.small is not None:
        files += "<br>`%s` (16x16)" % art.small_relative_path()
    return "| %s | %s | %d | %s | %dx%d | %s | %s |" % (
        art.program, art.kind, art.number, files, w, h, art.title, art.constraint.replace("|", "/"))


def write(arts, path):
    lines = [HEADER.rstrip("\n"), ""]
    for program in ("converter", "ripper"):
        lines.append("## %s" % ("Converter" if program == "converter" else "DVD ripper"))
        lines.append("")
        lines.append("| program | kind | number | file | size | role | constraint |")
        lines.append("|---|---|---|---|---|---|---|")
        chosen = sorted((a for a in arts if a.program == program), key=lambda a: (a.kind, a.number))
        lines += [_row(a) for a in chosen]
        lines.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
