#include "ripper/output_profile.h"

#include <cstdio>
#include <string_view>

#include "engine/product_values.h"
#include "platform/win/settings/settings_store.h"
#include "ripper/rip_formats.h"

namespace {

const std::vector<std::string> kNoChoices;

void Report(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
}

void StoreSetting(const char* name, const std::string& value) {
  win::WriteRegistryString(RunningProduct().settingsKeyPath, value, name);
}

// Choice texts as the profile files hold them may carry white space or a
// line break before the end tag; the names are compared without it.
std::string_view Trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitAtSemicolons(const std::string& text) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    if (end == std::string::npos) {
      values.push_back(text.substr(start));
      return values;
    }
    values.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

struct CodecName {
  const char* display;
  const char* codec;
};

constexpr CodecName kVideoCodecs[] = {
    {"H.264", "libx264"},  {"H.264(AVC)", "libx264"}, {"H.263", "h263"},       {"MPEG-4", "libxvid"},
    {"XviD", "libxvid"},   {"3GP", "libxvid"},        {"3G2", "libxvid"},      {"FLV", "flv"},
    {"WMV", "wmv2"},       {"WMV8", "wmv2"},          {"WMV9", "wmv3"},        {"MPEG-2", "mpeg2video"},
    {"MPEG-1", "mpeg1video"},
};

struct AudioCodecName {
  const char* display;
  const char* codec;
  const char* container;  // nullptr: the container stays
};

constexpr AudioCodecName kAudioCodecs[] = {
    {"AAC-LC", "libfaac", "aac"}, {"AAC", "libfaac", "aac"},  {"MP3", "libmp3lame", "mp3"},
    {"M4A", "libfaac", "m4a"},    {"WAV", "", "wav"},         {"AC3", "", "ac3"},
    {"WMA", "wmav2", "wma"},      {"WMA8", "wmav2", "wma"},   {"WMA9", "wmav3", nullptr},
    {"AMR", "libamr_nb", "amr"},  {"AMR-NB", "libamr_nb", "amr"}, {"MP2", "mp2", nullptr},
    {"OGG", "ogg", "ogg"},
};

}  // namespace

COutputProfile::COutputProfile() { selected_.fill(-1); }

void COutputProfile::Reset() {
  profile_ = 0;
  selected_.fill(-1);
  for (auto& list : choices_) list.clear();
  names_.clear();
  dataLists_.clear();
  containers_.clear();
  settings_.Reset();
  aspectMode_ = kAspectStretch;
}

bool COutputProfile::LoadProfile(int format, int profile) {
  if (!IsRipFormat(format)) {
    Report("The output format " + std::to_string(format) + " does not exist; format 0 is used instead.");
    format = 0;
    StoreSetting("CurrentFormat", "0");
  }
  format_ = format;
  Reset();

  const std::string folder = GetProfileFolder();
  formatDocument_.Reset();
  formatDocument_.Load(folder + "format.xml");
  profileDocument_.Reset();
  profileDocument_.Load(folder + "profile.xml");

  DOMElement* first = formatDocument_.Select(std::string("xml/datalist/") + RipCategoryName(format_) + "/profile");
  if (first == nullptr) {
    Report(folder + "format.xml lists no profile of the format \"" + RipCategoryName(format_) + "\".");
    BuildDescription();
    return false;
  }
  formatDocument_.SetCurrent(first);
  for (DOMElement* e = first; e != nullptr; e = formatDocument_.MoveToNextSibling(true)) {
    names_.push_back(e->GetAttribute("name"));
    dataLists_.push_back(e->GetAttribute("datalist"));
    containers_.push_back(e->GetAttribute("format"));
  }

  if (profile < 0 || static_cast<std::size_t>(profile) >= names_.size()) {
    profile = 0;
    StoreSetting("CurrentProfile", "0");
  }
  profile_ = profile;

  const std::string& dataList = dataLists_[static_cast<std::size_t>(profile_)];
  // Without a set name the lookups would find another set's options.
  if (dataList.empty()) {
    Report("format.xml: the profile \"" + names_[static_cast<std::size_t>(profile_)] +
           "\" names no option-list set; it has no choices.");
  } else {
    const std::string prefix = "xml/datalist/" + dataList + "/";
    for (OptionCode code : OptionLoadOrder) LoadChoices(prefix, code);
  }
  BuildDescription();
  return true;
}

void COutputProfile::LoadChoices(const std::string& prefix, int code) {
  const std::size_t slot = static_cast<std::size_t>(code - 1);
  const std::string path = prefix + OptionElementNames[slot];
  if (path.size() > kMaxLookupPathBytes) return;
  DOMElement* node = profileDocument_.Select(path);
  if (node == nullptr) return;
  const std::string text = node->GetText();
  if (text.size() > kMaxOptionTextBytes) {
    Report("profile.xml: \"" + path + "\" holds more than " + std::to_string(kMaxOptionTextBytes) +
           " bytes; it offers no choice.");
    return;
  }
  std::vector<std::string> values = SplitAtSemicolons(text);
  for (const std::string& value : values) {
    if (value.size() > kMaxOptionValueBytes) {
      Report("profile.xml: a choice of \"" + path + "\" is longer than " + std::to_string(kMaxOptionValueBytes) +
             " bytes; it offers no choice.");
      return;
    }
  }
  choices_[slot] = std::move(values);
  selected_[slot] = ProfileTextToInt(node->GetAttribute("default"));
}

std::string COutputProfile::ProfileName() const {
  if (profile_ < 0 || static_cast<std::size_t>(profile_) >= names_.size()) return std::string();
  return names_[static_cast<std::size_t>(profile_)];
}

const std::vector<std::string>& COutputProfile::Choices(int code) const {
  if (code < 1 || code > kCodeCount) return kNoChoices;
  return choices_[static_cast<std::size_t>(code - 1)];
}

int COutputProfile::Selected(int code) const {
  if (code < 1 || code > kCodeCount) return -1;
  return selected_[static_cast<std::size_t>(code - 1)];
}

const std::string* COutputProfile::SelectedChoice(int code) const {
  const std::vector<std::string>& list = Choices(code);
  const int index = Selected(code);
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

void COutputProfile::SetChoice(int code, int index) {
  if (code >= 1 && code <= kCodeCount) selected_[static_cast<std::size_t>(code - 1)] = index;
  ApplyChoice(code);
}

void COutputProfile::ApplyChoice(int code) {
  if (code == kOptionAll) {
    settings_.Reset();
    aspectMode_ = kAspectStretch;
    if (profile_ >= 0 && static_cast<std::size_t>(profile_) < containers_.size())
      settings_.container = containers_[static_cast<std::size_t>(profile_)];
    for (int c = 1; c <= kCodeCount; ++c) Apply(c);
  } else if (code >= 1 && code <= kCodeCount) {
    Apply(code);
  }
  BuildDescription();
}

void COutputProfile::Apply(int code) {
  if (code <= kOptionAspect && format_ == kRipFormatAudioOnly) return;
  const std::string* choice = SelectedChoice(code);
  if (choice == nullptr) return;
  const std::string_view text = Trimmed(*choice);
  switch (code) {
    case kOptionVideoCodec:
      ApplyVideoCodec(std::string(text));
      break;
    case kOptionVideoSize: {
      const std::size_t x = text.find_first_of("xX");
      if (x == std::string_view::npos) break;
      const std::size_t remark = text.find('(', x);
      settings_.width = ProfileTextToInt(std::string(text.substr(0, x)));
      settings_.height = ProfileTextToInt(std::string(text.substr(x + 1, remark == std::string_view::npos
                                                                              ? std::string_view::npos
                                                                              : remark - x - 1)));
      break;
    }
    case kOptionFrameRate:
      if (text != "Original") settings_.frameRate = ProfileTextToReal(std::string(text));
      break;
    case kOptionVideoBitRate:
      settings_.videoBitRate = ProfileTextToInt(std::string(text));
      break;
    case kOptionAspect:
      if (text == "Stretch") aspectMode_ = kAspectStretch;
      if (text == "Pad") aspectMode_ = kAspectPad;
      if (text == "Crop") aspectMode_ = kAspectCrop;
      break;
    case kOptionAudioCodec:
      ApplyAudioCodec(std::string(text));
      break;
    case kOptionAudioBitRate:
      settings_.audioBitRate = ProfileTextToReal(std::string(text));
      break;
    case kOptionSampleRate:
      settings_.sampleRate = ProfileTextToInt(std::string(text));
      break;
    case kOptionAudioChannels:
      settings_.channels = Selected(code) + 1;
      break;
    case kOptionVolume:
      settings_.volume = static_cast<int>(static_cast<long long>(ProfileTextToInt(std::string(text))) * 256 / 100);
      break;
    default:  // maximum rate, buffer size and level are offered, not applied
      break;
  }
}

void COutputProfile::ApplyVideoCodec(const std::string& choice) {
  for (const CodecName& name : kVideoCodecs) {
    if (choice == name.display) {
      settings_.videoCodec = name.codec;
      return;
    }
  }
}

void COutputProfile::ApplyAudioCodec(const std::string& choice) {
  for (const AudioCodecName& name : kAudioCodecs) {
    if (choice != name.display) continue;
    settings_.audioCodec = name.codec;
    if (name.container != nullptr && settings_.videoCodec.empty()) settings_.container = name.container;
    return;
  }
}

void COutputProfile::BuildDescription() {
  const auto shown = [this](int code) {
    const std::string* choice = SelectedChoice(code);
    return choice ? std::string(Trimmed(*choice)) : std::string();
  };
  char text[1024];
  if (settings_.videoCodec.empty() || format_ == kRipFormatAudioOnly) {
    std::snprintf(text, sizeof text, "Output Audio: %s %.1fkbps %d channels", shown(kOptionAudioCodec).c_str(),
                  settings_.audioBitRate, settings_.channels);
  } else {
    std::snprintf(text, sizeof text, "Output Video: %s %dx%d, %dkbps ; Audio: %s %.1fkbps %d channels",
                  shown(kOptionVideoCodec).c_str(), settings_.width, settings_.height, settings_.videoBitRate,
                  shown(kOptionAudioCodec).c_str(), settings_.audioBitRate, settings_.channels);
  }
  description_ = text;
}
