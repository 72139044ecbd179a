#include "platform/win/drawing/font_faces.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <set>
#include <string_view>

namespace win {
namespace {

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Closest in width first: Tahoma and Verdana are wide humanist faces like
// DejaVu Sans; the MS faces and Arial keep the narrower Arial metrics of
// Liberation; the serifs and the fixed face follow their Liberation twins.
struct Alias {
  std::string_view face;
  std::array<std::string_view, 2> families;
};
constexpr std::array<Alias, 8> kAliases{{
    {"tahoma", {"DejaVu Sans", "Liberation Sans"}},
    {"verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"ms shell dlg", {"DejaVu Sans", "Liberation Sans"}},
    {"ms sans serif", {"Liberation Sans", "DejaVu Sans"}},
    {"arial", {"Liberation Sans", "DejaVu Sans"}},
    {"ms serif", {"Liberation Serif", "DejaVu Serif"}},
    {"times new roman", {"Liberation Serif", "DejaVu Serif"}},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono"}},
}};
constexpr std::array<std::string_view, 3> kDefaultFamilies{"DejaVu Sans", "Liberation Sans", "Sans"};

const std::set<std::string>& InstalledFamilies() {
  static std::once_flag once;
  static std::set<std::string>* families = new std::set<std::string>;
  std::call_once(once, [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &list, &count);
    for (int i = 0; i < count; ++i) families->insert(Folded(pango_font_family_get_name(list[i])));
    g_free(list);
    g_object_unref(map);
  });
  return *families;
}

}  // namespace

bool IsFontFamilyInstalled(const std::string& family) { return InstalledFamilies().count(Folded(family)) > 0; }

std::string ResolveFontFace(const std::string& face) {
  const std::string key = Folded(face);
  auto alias = std::find_if(kAliases.begin(), kAliases.end(), [&](const Alias& a) { return a.face == key; });
  if (alias != kAliases.end()) {
    for (std::string_view family : alias->families)
      if (IsFontFamilyInstalled(std::string(family))) return std::string(family);
  } else if (!face.empty() && IsFontFamilyInstalled(face)) {
    return face;
  }
  for (std::string_view family : kDefaultFamilies)
    if (IsFontFamilyInstalled(std::string(family))) return std::string(family);
  // fontconfig substitutes for the generic name whatever is there.
  return "Sans";
}

}  // namespace win
