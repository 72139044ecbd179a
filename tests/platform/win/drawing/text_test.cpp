/*
 * Tests text drawing and measuring through a DeviceContext that draws onto a Bitmap: face
 * substitution, alignment, ellipsis, word wrapping, extents, prefix characters, opaque backgrounds
 * and bytes that are not UTF-8. The TextTest fixture gives each test a white 300×120 canvas with
 * black, transparent-background bold Tahoma at height 13. Results are judged from pixels through
 * Ink, the bounding box of every non-white pixel. PangoWarningsSoFar counts the layout library's
 * warnings, so the last test can check that drawing bad bytes raised none.
 */
#include <gmock/gmock.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>

#include "platform/win/drawing/device_context.h"
#include "platform/win/drawing/font_faces.h"

namespace {

using namespace win;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The bounds of everything that is not white.
Rect Ink(const Bitmap& bitmap) {
  // Starts empty and grows by a 1×1 rectangle for each non-white pixel, so an all-white bitmap
  // gives Rect{}, which the word-break test compares against.
  Rect ink;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.PixelColor(x, y) != kWhite) ink = ink.Bound(Rect{x, y, x + 1, y + 1});
  return ink;
}

class TextTest : public ::testing::Test {
 protected:
  TextTest() {
    canvas_.Fill(kWhite);
    dc_.SetBkMode(BackgroundMode::kTransparent);
    dc_.SetTextColor(kBlack);
    dc_.SelectFont(Font{"Tahoma", 13, FW_BOLD});
  }
  // canvas_ is declared before dc_, so it is built first and is already there when dc_ is
  // constructed on it.
  Bitmap canvas_{300, 120};
  DeviceContext dc_{canvas_};
};

TEST(FontFacesTest, TheProgramsFacesResolveToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* family;
  };
  // "ms serif" is written in lower case, so face lookup is checked to ignore case.
  const Case cases[] = {
      {"Tahoma", "DejaVu Sans"},           {"Verdana", "DejaVu Sans"},
      {"MS Sans Serif", "Liberation Sans"}, {"ms serif", "Liberation Serif"},
      {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
  };
  for (const Case& c : cases) {
    const std::string family = ResolveFontFace(c.face);
    EXPECT_EQ(family, c.family) << c.face;
    EXPECT_TRUE(IsFontFamilyInstalled(family)) << c.face;
  }
  // Unknown faces fall back to an installed family.
  EXPECT_TRUE(IsFontFamilyInstalled(ResolveFontFace("No Such Face")));
  EXPECT_TRUE(IsFontFamilyInstalled(ResolveFontFace("")));
}

TEST_F(TextTest, AlignmentPlacesTheInkInTheBox) {
  const Rect box{20, 20, 220, 60};
  struct Case {
    unsigned format;
    const char* name;
  };
  const Case cases[] = {{DT_LEFT, "left"}, {DT_CENTER, "centre"}, {DT_RIGHT, "right"}};
  for (const Case& c : cases) {
    canvas_.Fill(kWhite);
    Rect rect = box;
    // The returned height is checked against the box below. Only the ink's position in the box
    // decides the alignment checks.
    const int height = dc_.DrawText("Information", rect, c.format | DT_SINGLELINE | DT_VCENTER);
    const Rect ink = Ink(canvas_);
    ASSERT_FALSE(ink.IsEmpty()) << c.name;
    EXPECT_EQ(ink.Intersect(box), ink) << c.name;
    // With a box height of 40 and an ink height of 10, the bound is (40+10)/2−2 = 23. So the
    // height must reach about the lower edge of vertically centred text, not just one line.
    EXPECT_GT(height, (box.Height() + ink.Height()) / 2 - 2) << c.name;
    EXPECT_NEAR((ink.top + ink.bottom) / 2, (box.top + box.bottom) / 2, 4) << c.name;
    if (c.format == DT_LEFT) {
      EXPECT_LE(ink.left, box.left + 3);
    } else if (c.format == DT_RIGHT) {
      EXPECT_GE(ink.right, box.right - 3);
    } else {
      EXPECT_NEAR((ink.left + ink.right) / 2, (box.left + box.right) / 2, 3);
    }
  }
}

TEST_F(TextTest, EllipsisKeepsALongLineInsideItsBox) {
  const std::string text = "Add batch Blu-ray DVD files to the conversion list";
  const Rect box{10, 10, 110, 40};
  Rect rect = box;
  // DT_NOCLIP stops clipping from hiding overflow, so staying inside the box can only come from
  // the ellipsis.
  dc_.DrawText(text, rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  const Rect shortened = Ink(canvas_);
  EXPECT_LE(shortened.right, box.right);
  EXPECT_GE(shortened.right, box.right - 20);  // the box is used, not left empty

  canvas_.Fill(kWhite);
  rect = box;
  // The same text without the ellipsis flag runs past the right edge, which shows the first check
  // is not met by accident.
  dc_.DrawText(text, rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Ink(canvas_).right, box.right);
}

TEST_F(TextTest, WordBreakGrowsTheCalculatedHeightAndKeepsTheWidth) {
  const std::string text = "Computer will close automatically after finishing conversion.";
  const int line = dc_.GetTextMetrics().height;
  // With DT_CALCRECT only the width of 90 limits wrapping. The bottom is set from the measured
  // height.
  Rect wrapped{0, 0, 90, 0};
  const int height = dc_.DrawText(text, wrapped, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(height, 3 * line);
  EXPECT_EQ(wrapped.bottom, height);
  EXPECT_LE(wrapped.Width(), 90);
  EXPECT_EQ(Ink(canvas_), Rect{});  // measuring draws nothing

  Rect single{0, 0, 90, 0};
  EXPECT_EQ(dc_.DrawText(text, single, DT_SINGLELINE | DT_CALCRECT), line);
  // A single line ignores the width limit: the rectangle is widened to the full text extent.
  EXPECT_EQ(single.Width(), dc_.GetTextExtent(text).cx);
  EXPECT_GT(single.Width(), 90);

  Rect lines{0, 0, 200, 0};
  // A newline breaks lines even without DT_WORDBREAK, giving two line heights.
  EXPECT_EQ(dc_.DrawText("First\nSecond", lines, DT_CALCRECT), 2 * line);
}

TEST_F(TextTest, MeasuringFollowsTextFontAndHeight) {
  const Size info = dc_.GetTextExtent("Info");
  const Size information = dc_.GetTextExtent("Information");
  EXPECT_GT(information.cx, info.cx);
  EXPECT_EQ(information.cy, dc_.GetTextMetrics().height);
  EXPECT_EQ(dc_.GetTextExtent("").cx, 0);

  // A positive height asks for the cell, a negative one for the characters.
  dc_.SelectFont(Font{"Tahoma", 13, FW_NORMAL});
  const TextMetrics cell = dc_.GetTextMetrics();
  // A positive height of 13 gives a cell of exactly 13 pixels.
  EXPECT_EQ(cell.height, 13);
  const int normal_width = dc_.GetTextExtent("Information").cx;
  EXPECT_LT(normal_width, information.cx);
  dc_.SelectFont(Font{"Tahoma", -13, FW_NORMAL});
  EXPECT_GT(dc_.GetTextMetrics().height, cell.height);
  EXPECT_GT(dc_.GetTextExtent("Information").cx, normal_width);
}

TEST_F(TextTest, PrefixCharactersAreHiddenUnlessTurnedOff) {
  Rect plain{0, 0, 200, 0};
  dc_.DrawText("OK", plain, DT_SINGLELINE | DT_CALCRECT);
  Rect prefixed{0, 0, 200, 0};
  dc_.DrawText("&OK", prefixed, DT_SINGLELINE | DT_CALCRECT);
  // A single "&" is hidden and takes no width. DT_NOPREFIX draws it, and "&&" shows one "&".
  EXPECT_EQ(prefixed.Width(), plain.Width());
  Rect literal{0, 0, 200, 0};
  dc_.DrawText("&OK", literal, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_GT(literal.Width(), plain.Width());
  Rect doubled{0, 0, 200, 0};
  dc_.DrawText("A&&B", doubled, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(doubled.Width(), dc_.GetTextExtent("A&B").cx);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheTextCell) {
  dc_.SetBkMode(BackgroundMode::kOpaque);
  dc_.SetBkColor(RGB(0, 0, 255));
  dc_.TextOut(Point{5, 5}, "Yes");
  const Size extent = dc_.GetTextExtent("Yes");
  EXPECT_EQ(canvas_.PixelColor(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(canvas_.PixelColor(5 + extent.cx - 1, 5 + extent.cy - 1), RGB(0, 0, 255));
  // The filled cell runs from (5,5) to the extent's last pixel. The pixel just right of it stays
  // white.
  EXPECT_EQ(canvas_.PixelColor(5 + extent.cx, 5), kWhite);
  // Glyphs may overhang their cell by a pixel, no more.
  const Rect cell = Rect::FromSize(5, 5, extent.cx, extent.cy).Inflate(1, 0);
  EXPECT_EQ(Ink(canvas_).Intersect(cell), Ink(canvas_));
}

// The text layout library's warnings so far. Its messages go through
// GLib's structured log, whose writer a process may set only once: the
// counting writer is set on first use and passes every message on.
int PangoWarningsSoFar() {
  // Both statics live for the whole process, so the writer is installed once and the count adds up
  // across tests. The count's address is passed as the writer's user data.
  static std::atomic<int> count{0};
  static const bool installed = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
          for (gsize i = 0; i < n; ++i)
            if (std::string_view(fields[i].key) == "GLIB_DOMAIN" && fields[i].length < 0 &&
                std::string_view(static_cast<const char*>(fields[i].value)) == "Pango" && (level & G_LOG_LEVEL_WARNING))
              ++*static_cast<std::atomic<int>*>(data);
          // Every message, counted or not, still reaches GLib's default writer.
          return g_log_writer_default(level, fields, n, nullptr);
        },
        &count, nullptr);
    return true;
  }();
  (void)installed;
  return count.load();
}

// A Linux file name may hold bytes that are not UTF-8: they are measured
// and drawn as U+FFFD, one for each bad byte, whichever way text is drawn,
// and an "&" after them still marks the character it precedes. The layout
// library is never handed them (it warns on every paint).
TEST_F(TextTest, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
  // This first call installs the writer before any drawing in this test, so the baseline is taken
  // correctly.
  const int warningsBefore = PangoWarningsSoFar();
  const std::string kShown = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"Latin-1", "caf\xE9.avi", "caf" + kShown + ".avi"},
      {"two stray bytes", "\xFF\xFE" "clip", kShown + kShown + "clip"},
      {"cut-off sequence", "end \xE2\x82", "end " + kShown + kShown},
      {"before a prefix", "\xE9&Open", kShown + "&Open"},
  };
  // Each call draws on a fresh bitmap with the fixture's settings. A how of 0 is single-line
  // centred DrawText, 1 is word-break DrawText, and 2 is TextOut.
  auto draw = [](const std::string& text, int how) {
    Bitmap picture{300, 40};
    picture.Fill(kWhite);
    DeviceContext dc{picture};
    dc.SetBkMode(BackgroundMode::kTransparent);
    dc.SetTextColor(kBlack);
    dc.SelectFont(Font{"Tahoma", 13, FW_BOLD});
    Rect box{4, 4, 296, 36};
    if (how == 0) dc.DrawText(text, box, DT_SINGLELINE | DT_VCENTER);
    else if (how == 1) dc.DrawText(text, box, DT_WORDBREAK);
    else dc.TextOut(Point{4, 4}, text);
    return picture;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dc_.GetTextExtent(c.bytes).cx, dc_.GetTextExtent(c.shown).cx);
    for (int how = 0; how < 3; ++how) {
      const Bitmap bad = draw(c.bytes, how);
      const Bitmap good = draw(c.shown, how);
      // This ensures the two pictures are not equal merely because both are blank.
      ASSERT_FALSE(Ink(good).IsEmpty());
      int differing = 0;
      for (int y = 0; y < good.Height(); ++y)
        for (int x = 0; x < good.Width(); ++x) differing += bad.PixelColor(x, y) != good.PixelColor(x, y);
      EXPECT_EQ(differing, 0) << "drawn the " << how << "th way";
    }
  }
  // No Pango warnings may have been raised by any of the twelve drawings or the measurements.
  EXPECT_EQ(PangoWarningsSoFar(), warningsBefore);
}

}  // namespace
