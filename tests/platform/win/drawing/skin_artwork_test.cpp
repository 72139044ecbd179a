// The skin pictures under resources/skin keep the promises the skinned
// controls draw by: sizes, key colours, shapes cut with magenta, pieces that
// are stretched or tiled, and backgrounds that keep their texts readable.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Straight colour of one pixel, 0 to 255 per channel. It is compared channel by channel, so only
// exact matches count as a key colour.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Lets gtest print colours in failure messages.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// One PNG read with cairo, pixels as straight (not premultiplied) colour.
class Picture {
 public:
  // cairo does not return null for an unreadable file but a surface in an error state, which
  // Loaded reports. The unique_ptr destroys the surface in either case.
  explicit Picture(const fs::path& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {}

  bool Loaded() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }
  // A PNG with alpha loads as ARGB32. Any other format is treated as fully opaque.
  bool HasAlpha() const { return cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_ARGB32; }

  // In ARGB32 the top byte of the 32-bit pixel holds alpha.
  int Alpha(int x, int y) const { return HasAlpha() ? static_cast<int>(Raw(x, y) >> 24) : 255; }

  // cairo stores colour premultiplied by alpha, so partly transparent pixels are divided back: a
  // stored red of 64 at alpha 128 gives 64 * 255 / 128 = 127. Opaque pixels need no change, and
  // fully transparent ones keep their stored values.
  Rgb At(int x, int y) const {
    const std::uint32_t p = Raw(x, y);
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int a = Alpha(x, y);
    if (a > 0 && a < 255) {
      r = r * 255 / a;
      g = g * 255 / a;
      b = b * 255 / a;
    }
    return {r, g, b};
  }

 private:
  // The flush must come before the pixel data is read directly. Rows are stride bytes apart, and
  // each pixel is 4 bytes read as one native-endian word.
  std::uint32_t Raw(int x, int y) const {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  }

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

// For "converter" and "bitmap" this is VELK_RESOURCES_DIR/skin/converter/bitmaps.
fs::path KindFolder(const std::string& program, const std::string& kind) {
  return fs::path(VELK_RESOURCES_DIR) / "skin" / program / (kind + "s");
}

// The number before the first '-' of a file name, as the skin loader reads it.
std::optional<int> NumberOf(const fs::path& file) {
  const std::string name = file.filename().string();
  const auto dash = name.find('-');
  // Names with no dash, with a dash first, or without the .png extension carry no number.
  if (dash == std::string::npos || dash == 0 || file.extension() != ".png") return std::nullopt;
  int number = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + dash, number);
  // The digits must run right up to the dash: "13a-x.png" stops at the 'a' and gives none, while
  // "133-x.png" gives 133.
  if (error != std::errc() || end != name.data() + dash) return std::nullopt;
  return number;
}

std::vector<fs::path> FilesNumbered(const fs::path& folder, int number) {
  std::vector<fs::path> found;
  std::error_code error;
  // An error opening or walking the folder ends the loop without throwing, so a missing folder
  // gives an empty list.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (NumberOf(it->path()) == number) found.push_back(it->path());
  // Sorted, so the first match does not depend on the order the directory lists its files.
  std::sort(found.begin(), found.end());
  return found;
}

// The picture with that number (of the given width when several share it).
std::optional<Picture> Load(const std::string& program, const std::string& kind, int number, int width = 0) {
  // Returns the first file, in sorted order, that loads. Width 0 accepts any width; otherwise the
  // width picks among pictures sharing the number, such as large and small icons.
  for (const fs::path& path : FilesNumbered(KindFolder(program, kind), number)) {
    Picture picture(path);
    if (picture.Loaded() && (width == 0 || picture.Width() == width)) return picture;
  }
  return std::nullopt;
}

Picture Bitmap(const std::string& program, int number) {
  auto picture = Load(program, "bitmap", number);
  // Records a non-fatal failure naming the picture, so the test goes on with its other cases.
  if (!picture) ADD_FAILURE() << program << " bitmap " << number << " is missing";
  return picture ? std::move(*picture) : Picture(fs::path("/nonexistent.png"));
}

// --- sizes -------------------------------------------------------------------------

struct SizeCase {
  const char* program;
  const char* kind;
  int number, width, height;
};

// Every picture either program loads, at the size its control lays out.
const SizeCase kSizes[] = {
    // Converter: skinned combo.
    {"converter", "bitmap", 133, 9, 20}, {"converter", "bitmap", 134, 86, 28},
    {"converter", "bitmap", 210, 18, 20}, {"converter", "bitmap", 136, 143, 28},
    {"converter", "bitmap", 327, 86, 28}, {"converter", "bitmap", 328, 86, 28},
    // Converter main window.
    {"converter", "bitmap", 129, 799, 529}, {"converter", "bitmap", 348, 558, 322},
    {"converter", "bitmap", 132, 180, 131},
    {"converter", "bitmap", 353, 143, 32}, {"converter", "bitmap", 347, 143, 32},
    {"converter", "bitmap", 357, 143, 32}, {"converter", "bitmap", 358, 143, 32},
    {"converter", "bitmap", 355, 75, 32}, {"converter", "bitmap", 356, 75, 32},
    {"converter", "bitmap", 359, 100, 32}, {"converter", "bitmap", 360, 100, 32},
    {"converter", "bitmap", 361, 100, 32}, {"converter", "bitmap", 354, 100, 32},
    {"converter", "bitmap", 417, 39, 17}, {"converter", "bitmap", 418, 39, 17},
    {"converter", "bitmap", 344, 31, 17}, {"converter", "bitmap", 345, 31, 17},
    {"converter", "bitmap", 389, 27, 24}, {"converter", "bitmap", 390, 27, 24},
    {"converter", "bitmap", 393, 27, 24}, {"converter", "bitmap", 386, 27, 24},
    {"converter", "bitmap", 374, 27, 25}, {"converter", "bitmap", 375, 27, 25},
    {"converter", "bitmap", 372, 27, 25}, {"converter", "bitmap", 373, 27, 25},
    {"converter", "bitmap", 376, 27, 25}, {"converter", "bitmap", 371, 27, 25},
    {"converter", "bitmap", 283, 387, 22}, {"converter", "bitmap", 282, 387, 22},
    {"converter", "bitmap", 284, 387, 22},
    {"converter", "bitmap", 366, 70, 22}, {"converter", "bitmap", 367, 70, 22},
    {"converter", "bitmap", 362, 70, 22},
    // Trim slider: handles 16 x 11, span at least 11 x 11, track 11 high.
    {"converter", "bitmap", 212, 178, 11}, {"converter", "bitmap", 213, 16, 11},
    {"converter", "bitmap", 214, 16, 11}, {"converter", "bitmap", 215, 11, 11},
    // Settings panel, About box, countdown, close button.
    {"converter", "bitmap", 184, 268, 530}, {"converter", "bitmap", 240, 430, 300},
    {"converter", "bitmap", 235, 350, 178},
    {"converter", "bitmap", 346, 39, 17}, {"converter", "bitmap", 343, 39, 17},
    {"converter", "bitmap", 416, 16, 16},
    // Message box frame: corners as high as their edges.
    {"converter", "bitmap", 382, 8, 30}, {"converter", "bitmap", 377, 8, 30},
    {"converter", "bitmap", 385, 8, 30}, {"converter", "bitmap", 380, 1, 8},
    {"converter", "bitmap", 383, 1, 8}, {"converter", "bitmap", 381, 8, 36},
    {"converter", "bitmap", 379, 8, 36}, {"converter", "bitmap", 384, 8, 36},
    {"converter", "bitmap", 378, 8, 8},
    // Picker: background, category strips (15 labels of 25), arrow bars,
    // and one 48-high row per profile of each category.
    {"converter", "bitmap", 262, 463, 339}, {"converter", "bitmap", 276, 145, 375},
    {"converter", "bitmap", 277, 145, 375},
    {"converter", "bitmap", 400, 151, 17}, {"converter", "bitmap", 401, 151, 17},
    {"converter", "bitmap", 402, 151, 17}, {"converter", "bitmap", 399, 151, 17},
    {"converter", "bitmap", 281, 309, 17}, {"converter", "bitmap", 278, 309, 17},
    {"converter", "bitmap", 279, 309, 17}, {"converter", "bitmap", 280, 309, 17},
    {"converter", "bitmap", 306, 304, 48 * 13}, {"converter", "bitmap", 307, 304, 48 * 13},
    {"converter", "bitmap", 270, 304, 48 * 6}, {"converter", "bitmap", 275, 304, 48 * 6},
    {"converter", "bitmap", 330, 304, 48 * 6}, {"converter", "bitmap", 329, 304, 48 * 6},
    {"converter", "bitmap", 296, 304, 48 * 6}, {"converter", "bitmap", 297, 304, 48 * 6},
    {"converter", "bitmap", 338, 304, 48 * 4}, {"converter", "bitmap", 337, 304, 48 * 4},
    {"converter", "bitmap", 334, 304, 48 * 6}, {"converter", "bitmap", 333, 304, 48 * 6},
    {"converter", "bitmap", 340, 304, 48 * 10}, {"converter", "bitmap", 339, 304, 48 * 10},
    {"converter", "bitmap", 336, 304, 48 * 7}, {"converter", "bitmap", 335, 304, 48 * 7},
    {"converter", "bitmap", 342, 304, 48 * 9}, {"converter", "bitmap", 341, 304, 48 * 9},
    {"converter", "bitmap", 304, 304, 48 * 9}, {"converter", "bitmap", 305, 304, 48 * 9},
    {"converter", "bitmap", 395, 304, 48 * 6}, {"converter", "bitmap", 394, 304, 48 * 6},
    {"converter", "bitmap", 408, 304, 48 * 38}, {"converter", "bitmap", 403, 304, 48 * 38},
    {"converter", "bitmap", 404, 304, 48 * 9}, {"converter", "bitmap", 405, 304, 48 * 9},
    {"converter", "bitmap", 406, 304, 48 * 6}, {"converter", "bitmap", 407, 304, 48 * 6},
    {"converter", "bitmap", 332, 304, 48 * 8}, {"converter", "bitmap", 331, 304, 48 * 8},
    // Converter icons.
    {"converter", "icon", 106, 32, 32}, {"converter", "icon", 206, 32, 32},
    {"converter", "icon", 207, 32, 32}, {"converter", "icon", 208, 32, 32},
    {"converter", "icon", 209, 32, 32}, {"converter", "icon", 228, 16, 16},
    {"converter", "icon", 229, 16, 16},
    // Ripper: skin record.
    {"ripper", "bitmap", 137, 9, 20}, {"ripper", "bitmap", 138, 86, 28},
    {"ripper", "bitmap", 139, 18, 20}, {"ripper", "bitmap", 140, 143, 28},
    {"ripper", "bitmap", 253, 86, 28}, {"ripper", "bitmap", 254, 86, 28},
    {"ripper", "bitmap", 208, 2, 12}, {"ripper", "bitmap", 209, 2, 12},
    {"ripper", "bitmap", 135, 8, 24}, {"ripper", "bitmap", 136, 8, 64},
    // Ripper main window: nine pieces; the body fills the fixed 780 x 580
    // window between a 36-high band and a one-pixel frame.
    {"ripper", "bitmap", 425, 36, 36}, {"ripper", "bitmap", 424, 8, 36},
    {"ripper", "bitmap", 421, 8, 36}, {"ripper", "bitmap", 419, 1, 1},
    {"ripper", "bitmap", 423, 778, 543},
    {"ripper", "bitmap", 422, 550, 322}, {"ripper", "bitmap", 223, 180, 133},
    {"ripper", "bitmap", 331, 30, 14}, {"ripper", "bitmap", 328, 30, 14},
    {"ripper", "bitmap", 329, 39, 14}, {"ripper", "bitmap", 330, 39, 14},
    {"ripper", "bitmap", 338, 39, 14},
    {"ripper", "bitmap", 287, 40, 48}, {"ripper", "bitmap", 288, 40, 48},
    {"ripper", "bitmap", 291, 40, 48}, {"ripper", "bitmap", 292, 40, 48},
    {"ripper", "bitmap", 274, 40, 48}, {"ripper", "bitmap", 282, 40, 48},
    {"ripper", "bitmap", 325, 40, 48}, {"ripper", "bitmap", 324, 40, 48},
    {"ripper", "bitmap", 272, 40, 48}, {"ripper", "bitmap", 273, 40, 48},
    {"ripper", "bitmap", 283, 40, 48}, {"ripper", "bitmap", 284, 40, 48},
    {"ripper", "bitmap", 285, 40, 48}, {"ripper", "bitmap", 286, 40, 48},
    {"ripper", "bitmap", 327, 40, 48}, {"ripper", "bitmap", 326, 40, 48},
    {"ripper", "bitmap", 403, 40, 48}, {"ripper", "bitmap", 293, 40, 48},
    {"ripper", "bitmap", 294, 40, 48}, {"ripper", "bitmap", 401, 40, 48},
    {"ripper", "bitmap", 323, 40, 48}, {"ripper", "bitmap", 271, 40, 48},
    {"ripper", "bitmap", 402, 40, 48}, {"ripper", "bitmap", 289, 40, 48},
    {"ripper", "bitmap", 290, 40, 48},
    {"ripper", "bitmap", 337, 27, 25}, {"ripper", "bitmap", 332, 27, 25},
    {"ripper", "bitmap", 335, 27, 25}, {"ripper", "bitmap", 336, 27, 25},
    {"ripper", "bitmap", 333, 27, 25}, {"ripper", "bitmap", 334, 27, 25},
    {"ripper", "bitmap", 408, 27, 24}, {"ripper", "bitmap", 409, 27, 24},
    {"ripper", "bitmap", 412, 27, 24}, {"ripper", "bitmap", 413, 27, 24},
    {"ripper", "bitmap", 269, 375, 22}, {"ripper", "bitmap", 266, 375, 22},
    {"ripper", "bitmap", 265, 87, 22}, {"ripper", "bitmap", 261, 87, 22},
    {"ripper", "bitmap", 263, 69, 22}, {"ripper", "bitmap", 264, 69, 22},
    // Ripper settings panel, About box, message box.
    {"ripper", "bitmap", 256, 234, 580}, {"ripper", "bitmap", 415, 430, 300},
    {"ripper", "bitmap", 420, 8, 36}, {"ripper", "bitmap", 417, 8, 36},
    {"ripper", "bitmap", 418, 8, 8},
    // Ripper icons.
    {"ripper", "icon", 430, 32, 32}, {"ripper", "icon", 435, 32, 32},
    {"ripper", "icon", 436, 32, 32}, {"ripper", "icon", 437, 32, 32},
    {"ripper", "icon", 438, 32, 32},
};

TEST(SkinArtwork, EveryPictureHasTheSizeItsControlLaysOut) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(std::string(c.program) + " " + c.kind + " " + std::to_string(c.number));
    // Passing the width makes Load skip same-numbered files of other widths, so a wrong width
    // shows up as missing. The height is checked on the file found.
    auto picture = Load(c.program, c.kind, c.number, c.width);
    // This fatal assertion ends the whole test at the first missing picture.
    ASSERT_TRUE(picture.has_value()) << "missing, or none of width " << c.width;
    EXPECT_EQ(picture->Height(), c.height);
  }
}

TEST(SkinArtwork, ABitmapNumberNamesOnePicture) {
  // The loader takes the first file with a number; a second one would be
  // ignored silently. Icons may share a number only across sizes.
  for (const char* program : {"converter", "ripper"}) {
    for (const char* kind : {"bitmap", "icon"}) {
      // Widths seen for each number within one folder.
      std::map<int, std::set<int>> widths;
      // Files without a number are skipped.
      for (const auto& entry : fs::directory_iterator(KindFolder(program, kind))) {
        auto number = NumberOf(entry.path());
        if (!number) continue;
        Picture picture(entry.path());
        ASSERT_TRUE(picture.Loaded()) << entry.path();
        SCOPED_TRACE(entry.path().string());
        if (std::string(kind) == "bitmap") {
          // For bitmaps, any earlier file with the same number is a clash, even at another width.
          EXPECT_TRUE(widths[*number].empty()) << "number used twice";
        }
        // insert fails only for a repeated width. Bitmaps record their width here too, so a later
        // bitmap with the same number fails the check above.
        EXPECT_TRUE(widths[*number].insert(picture.Width()).second) << "same number and size twice";
      }
    }
  }
}

// --- shapes cut with magenta --------------------------------------------------------

struct ShapeCase {
  const char* program;
  int number;
  bool square_left;  // the settings panel is docked flush on its left side
};

TEST(SkinArtwork, ShapedWindowsAreCutWithMagentaOnlyAtTheirCorners) {
  const ShapeCase cases[] = {{"converter", 129, false}, {"converter", 240, false}, {"converter", 184, true}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.number));
    Picture p = Bitmap(c.program, c.number);
    const int w = p.Width(), h = p.Height();
    // The right-hand corners are always cut. The left-hand ones are cut unless the case is square
    // on the left.
    EXPECT_EQ(p.At(w - 1, 0), kMagenta);
    EXPECT_EQ(p.At(w - 1, h - 1), kMagenta);
    EXPECT_EQ(p.At(0, 0) == kMagenta, !c.square_left);
    EXPECT_EQ(p.At(0, h - 1) == kMagenta, !c.square_left);
    // The outline follows the edges everywhere else, and nothing inside is
    // taken for the key.
    for (auto [x, y] : {std::pair{w / 2, 0}, {w / 2, h - 1}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h / 2}})
      EXPECT_NE(p.At(x, y), kMagenta) << "at " << x << "," << y;
    // Magenta over the whole picture must stay under 100 pixels, less than 25 per corner on
    // average.
    int magenta = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) magenta += p.At(x, y) == kMagenta;
    EXPECT_LT(magenta, 4 * 25) << "more than the rounded corners is cut away";
  }
}

// --- stretched and tiled pieces -------------------------------------------------------

enum class Repeat { kAcross, kDown, kEverywhere };

struct RepeatCase {
  const char* program;
  int number;
  Repeat repeat;
};

// True when each row holds one colour, so every column equals column 0 and repeating sideways adds
// nothing new.
bool ColumnsAlike(const Picture& p) {
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 1; x < p.Width(); ++x)
      if (!(p.At(x, y) == p.At(0, y))) return false;
  return true;
}

// True when each column holds one colour, so every row equals row 0.
bool RowsAlike(const Picture& p) {
  for (int x = 0; x < p.Width(); ++x)
    for (int y = 1; y < p.Height(); ++y)
      if (!(p.At(x, y) == p.At(x, 0))) return false;
  return true;
}

TEST(SkinArtwork, StretchedAndTiledPiecesLookTheSameAlongTheirRepeat) {
  const RepeatCase cases[] = {
      // Stretched sideways: combo and edit faces, frame edges, bands, the
      // trim span, progress tiles.
      {"converter", 133, Repeat::kAcross}, {"converter", 377, Repeat::kAcross},
      {"converter", 379, Repeat::kAcross}, {"converter", 215, Repeat::kAcross},
      {"ripper", 137, Repeat::kAcross}, {"ripper", 421, Repeat::kAcross},
      {"ripper", 208, Repeat::kAcross}, {"ripper", 209, Repeat::kAcross},
      {"ripper", 135, Repeat::kAcross}, {"ripper", 136, Repeat::kAcross},
      // Stretched downwards: the message box's side edges.
      {"converter", 380, Repeat::kDown}, {"converter", 383, Repeat::kDown},
      // Tiled from offsets that follow scrolling, or stretched both ways.
      {"converter", 134, Repeat::kEverywhere}, {"converter", 136, Repeat::kEverywhere},
      {"converter", 327, Repeat::kEverywhere}, {"converter", 328, Repeat::kEverywhere},
      {"converter", 378, Repeat::kEverywhere},
      {"ripper", 138, Repeat::kEverywhere}, {"ripper", 140, Repeat::kEverywhere},
      {"ripper", 253, Repeat::kEverywhere}, {"ripper", 254, Repeat::kEverywhere},
      {"ripper", 418, Repeat::kEverywhere}, {"ripper", 419, Repeat::kEverywhere},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.number));
    Picture p = Bitmap(c.program, c.number);
    // Sideways repeats need identical columns and downward ones identical rows. kEverywhere needs
    // both, which leaves one colour for the whole picture.
    if (c.repeat != Repeat::kDown) {
      EXPECT_TRUE(ColumnsAlike(p)) << "columns differ";
    }
    if (c.repeat != Repeat::kAcross) {
      EXPECT_TRUE(RowsAlike(p)) << "rows differ";
    }
  }
}

TEST(SkinArtwork, ComboBorderRunsRoundTheFaceAndItsButton) {
  // The face's top-left pixel paints the combo's left and right columns; the
  // button closes the right end. All of them must be the one border colour.
  for (auto [program, face_number, button_number] : {std::tuple{"converter", 133, 210}, {"ripper", 137, 139}}) {
    SCOPED_TRACE(program);
    Picture face = Bitmap(program, face_number), button = Bitmap(program, button_number);
    // The border colour comes from the face's own corner, so the check is that the pieces agree
    // with each other.
    const Rgb border = face.At(0, 0);
    // The face's top and bottom rows at column 4 and the button's top and bottom rows at column 8
    // must carry the border. So must the middle of the button's last column.
    EXPECT_EQ(face.At(4, 0), border);
    EXPECT_EQ(face.At(4, face.Height() - 1), border);
    EXPECT_EQ(button.At(8, 0), border);
    EXPECT_EQ(button.At(8, button.Height() - 1), border);
    EXPECT_EQ(button.At(button.Width() - 1, button.Height() / 2), border);
    // The middle of the face must differ from the border, or the border rows would blend into the
    // face.
    EXPECT_NE(face.At(4, face.Height() / 2), border) << "the border would not show";
  }
}

TEST(SkinArtwork, TrimSliderPiecesJoinWithoutASeam) {
  // The span is drawn over the start handle's last column and ends where the
  // end handle's first column begins.
  Picture left = Bitmap("converter", 213), right = Bitmap("converter", 214), span = Bitmap("converter", 215);
  // 11 rows, the height all three pieces share. Column 15 is the last column of the 16-wide start
  // handle.
  for (int y = 0; y < 11; ++y) {
    EXPECT_EQ(left.At(15, y), span.At(0, y)) << "row " << y;
    EXPECT_EQ(right.At(0, y), span.At(0, y)) << "row " << y;
  }
}

TEST(SkinArtwork, RipperFrameMeetsItsCornerPieces) {
  // 419 is a 1 x 1 piece, and its colour is the frame colour. Each corner piece must carry that
  // colour down every row of the column listed: column 0 of 425 and 420, and column 7, the last of
  // an 8-wide piece, of 424 and 417.
  const Rgb frame = Bitmap("ripper", 419).At(0, 0);
  for (auto [number, column] : {std::pair{425, 0}, {424, 7}, {420, 0}, {417, 7}}) {
    Picture corner = Bitmap("ripper", number);
    for (int y = 0; y < corner.Height(); ++y) EXPECT_EQ(corner.At(column, y), frame) << number << " row " << y;
  }
}

// --- key colours and masks ------------------------------------------------------------

TEST(SkinArtwork, ImageButtonsAreKeyedWithPureGreenAndSkinButtonsHaveNoKey) {
  const std::pair<const char*, std::vector<int>> keyed[] = {
      {"converter", {353, 347, 357, 358, 355, 356, 359, 360, 361, 354, 389, 390, 393, 386, 374, 375, 372, 373,
                     376, 371}},
      {"ripper", {287, 288, 291, 292, 274, 282, 325, 324, 272, 273, 283, 284, 285, 286, 327, 326, 337, 332, 335,
                  336, 333, 334, 408, 409, 412, 413, 331, 328, 329, 330}},
  };
  for (const auto& [program, numbers] : keyed) {
    for (int number : numbers) {
      SCOPED_TRACE(std::string(program) + " " + std::to_string(number));
      Picture p = Bitmap(program, number);
      // A keyed picture's top-left pixel must be the key, and at least 12 pixels must be some
      // other colour.
      EXPECT_EQ(p.At(0, 0), kGreen) << "the corner is not transparent";
      int shown = 0;
      for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) shown += !(p.At(x, y) == kGreen);
      EXPECT_GE(shown, 12) << "next to nothing of the button shows";
    }
  }
  // Remove's picture reaches under Clear's button, 17 px from its right end.
  Picture remove = Bitmap("converter", 357);
  // Remove's picture is 143 wide, so columns 126 to 142 are its last 17. All of them must be key
  // colour on row 16.
  for (int x = 126; x < remove.Width(); ++x) EXPECT_EQ(remove.At(x, 16), kGreen) << "column " << x;

  const std::pair<const char*, std::vector<int>> opaque[] = {
      {"converter", {417, 418, 344, 345, 283, 282, 284, 366, 367, 346, 343}},
      {"ripper", {403, 293, 294, 401, 323, 271, 402, 289, 290, 269, 266, 265, 261, 263, 264}},
  };
  for (const auto& [program, numbers] : opaque) {
    for (int number : numbers) {
      SCOPED_TRACE(std::string(program) + " " + std::to_string(number));
      Picture p = Bitmap(program, number);
      for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
          const Rgb c = p.At(x, y);
          // Unkeyed pictures may contain neither pure green nor magenta. The assertion ends the
          // test at the first such pixel, skipping the remaining pictures.
          ASSERT_FALSE(c == kGreen || c == kMagenta) << "key colour at " << x << "," << y;
        }
    }
  }
}

TEST(SkinArtwork, MasksAreWhiteInsideTheirButtonAndMagentaOutside) {
  for (auto [number, inside_x, inside_y] : {std::tuple{362, 35, 11}, {416, 8, 8}}) {
    SCOPED_TRACE(number);
    Picture mask = Bitmap("converter", number);
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x) {
        const Rgb c = mask.At(x, y);
        // Every mask pixel is exactly white or magenta, with no blended colours between.
        ASSERT_TRUE(c == kWhite || c == kMagenta) << c << " at " << x << "," << y;
      }
    EXPECT_EQ(mask.At(0, 0), kMagenta);
    EXPECT_EQ(mask.At(mask.Width() - 1, mask.Height() - 1), kMagenta);
    // The point given with each number lies inside the button shape.
    EXPECT_EQ(mask.At(inside_x, inside_y), kWhite);
  }
  // The message box shows these buttons 69 px wide: the shape ends there.
  EXPECT_EQ(Bitmap("converter", 362).At(69, 11), kMagenta);
  // 362 is 70 wide. On row 11, white reaches column 68, and column 69, the picture's last, is
  // magenta.
  EXPECT_EQ(Bitmap("converter", 362).At(68, 11), kWhite);

  // The ripper's close button is keyed in the main window and masked in its
  // dialogs: the mask must be exactly its non-green pixels, in both states.
  Picture mask = Bitmap("ripper", 338);
  for (int number : {329, 330}) {
    Picture button = Bitmap("ripper", number);
    ASSERT_EQ(button.Width(), mask.Width());
    // Sizes are checked first, so the pixel loop reads inside both pictures.
    ASSERT_EQ(button.Height(), mask.Height());
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x)
        ASSERT_EQ(mask.At(x, y) == kWhite, !(button.At(x, y) == kGreen)) << number << " at " << x << "," << y;
  }
}

// --- readable texts -----------------------------------------------------------------------

double Luminance(const Rgb& c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    // Converts an sRGB channel to linear light: small values scale linearly, and the rest follow
    // the 2.4 power curve.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // Weights the linear channels by how bright each primary appears, giving 0 for black and 1 for
  // white.
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The lighter luminance plus 0.05 over the darker plus 0.05. It ranges from 1 for equal colours
  // to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextCase {
  const char* program;
  int number;
  int x, y;      // a point under the text, in the picture
  Rgb text;      // the colour the control writes in
  double least;  // contrast wanted
};

TEST(SkinArtwork, TextsDrawnOnPicturesStayReadable) {
  const Rgb grey{0x50, 0x50, 0x50};
  // Each point samples the background where the control writes. Large bold text needs a ratio of
  // 3.0, the rest 4.5.
  const TextCase cases[] = {
      {"converter", 327, 40, 14, kWhite, 4.5},   // highlighted drop-down item
      {"converter", 134, 40, 14, kBlack, 4.5},   // other items
      {"converter", 133, 4, 10, kBlack, 4.5},    // combo face
      {"converter", 129, 300, 19, kBlack, 4.5},  // title at (154, 10)
      {"converter", 129, 618, 259, kWhite, 4.5}, // trim times at (614, 250)
      {"converter", 377, 4, 15, kBlack, 4.5},    // message box title
      {"converter", 378, 4, 4, kBlack, 4.5},     // message text
      {"converter", 240, 215, 54, kBlack, 4.5},  // About title at (0, 45)
      {"converter", 235, 238, 89, Rgb{255, 0, 0}, 3.0},  // seconds left, large and bold
      {"ripper", 253, 40, 14, kWhite, 4.5},
      {"ripper", 138, 40, 14, kBlack, 4.5},
      {"ripper", 137, 4, 10, kBlack, 4.5},
      {"ripper", 425, 34, 18, kWhite, 4.5},      // caption at (40, 7)
      {"ripper", 421, 4, 18, kWhite, 4.5},       // message box title
      {"ripper", 418, 4, 4, kWhite, 4.5},        // message text
      {"ripper", 423, 300, 499, kBlack, 4.5},    // status texts at y 528 (body starts at 36, x at 1)
      {"ripper", 415, 215, 64, kWhite, 4.5},     // About title at (0, 55)
      {"ripper", 135, 4, 12, grey, 4.5},         // choosers' heading
      {"ripper", 136, 4, 40, grey, 4.5},         // choosers' labels
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.number));
    Picture p = Bitmap(c.program, c.number);
    ASSERT_LT(c.x, p.Width());
    ASSERT_LT(c.y, p.Height());
    // Only the one sampled pixel is compared, so the rest of the background under a text is not
    // checked.
    EXPECT_GE(Contrast(p.At(c.x, c.y), c.text), c.least) << "background " << p.At(c.x, c.y);
  }
}

// --- icons ------------------------------------------------------------------------------

TEST(SkinArtwork, IconsAreDrawnThroughAlpha) {
  const std::pair<const char*, std::vector<int>> icons[] = {
      {"converter", {106, 206, 207, 208, 209, 228, 229}},
      {"ripper", {430, 435, 436, 437, 438}},
  };
  for (const auto& [program, numbers] : icons) {
    for (int number : numbers) {
      SCOPED_TRACE(std::string(program) + " " + std::to_string(number));
      // With no width given, Load takes whichever loadable file with the number sorts first.
      auto icon = Load(program, "icon", number);
      ASSERT_TRUE(icon.has_value());
      ASSERT_TRUE(icon->HasAlpha());
      // Each icon needs alpha: clear at the top-left corner and fully opaque at the centre.
      EXPECT_EQ(icon->Alpha(0, 0), 0);
      EXPECT_EQ(icon->Alpha(icon->Width() / 2, icon->Height() / 2), 255);
    }
  }
  // The window icons come large and small.
  EXPECT_TRUE(Load("converter", "icon", 106, 16).has_value());
  EXPECT_TRUE(Load("ripper", "icon", 430, 16).has_value());
}

}  // namespace
