#pragma once

#include <string>
#include <utility>
#include <vector>

namespace win {

// The values of one settings key and their text form: one "name=value" line
// each, in the order they were first written. Both sides escape '\\' and the
// control bytes ("\\n", "\\r", "\\t", "\\xHH"); a name also escapes '=' as
// "\\=". Every byte of a value survives, zero bytes included. Names compare
// without regard to ASCII case, as the registry's do; a name keeps the case
// it was first written with.
class SettingsValues {
 public:
  // Lines that cannot be read (no '=', a broken escape) are skipped, so a
  // damaged file still yields the values it holds intact. A name that
  // occurs twice keeps its last value.
  static SettingsValues Parse(const std::string& text);
  std::string Format() const;

  const std::string* Find(const std::string& name) const;
  void Set(const std::string& name, const std::string& value);
  std::size_t Size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace win
