/*
 * Keeps the encoder arguments in a fixed table of text slots with a matching null-ended pointer
 * array, and builds the command text alongside. AddOption checks both texts before changing
 * anything, then Store copies each text into the next slot and moves the null end marker. Refuse
 * keeps only the first refusal until Clear. Slot 0 holds the program name from construction on,
 * and Clear only blanks the used slots, so a slot's address never changes.
 */
#include "engine/param_container.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CParamContainer::CParamContainer() {
  std::memcpy(slots_[0], kProgramName, std::strlen(kProgramName) + 1);
  Clear();
}

CParamContainer::~CParamContainer() { Clear(); }

bool CParamContainer::AddOption(const std::string& option, const std::string& value) {
  for (const std::string* text : {&option, &value}) {
    std::string subject = text == &option ? "the option" : option.empty() ? "it" : "its value";
    if (text->size() > kMaxArgumentBytes) {
      return Refuse(option, value,
                    subject + " is " + std::to_string(text->size()) + " bytes long; an argument holds at most " +
                        std::to_string(kMaxArgumentBytes));
    }
    if (text->find('\0') != std::string::npos) return Refuse(option, value, subject + " holds a zero byte");
  }
  int needed = (option.empty() ? 0 : 1) + (value.empty() ? 0 : 1);
  // The count includes slot 0, and argv_ has one more entry for the end marker: with count_ at 99,
  // an option with a value needs 2 and is refused (101 > 100), while a lone value still fits.
  if (count_ + needed > kSlotCount) {
    return Refuse(option, value, "the argument list is full (" + std::to_string(kSlotCount - 1) + " arguments)");
  }
  if (!option.empty()) Store(option);
  if (!value.empty()) Store(value);
  // Both blanks are added even when the option or the value is empty.
  commandText_ += " " + option + " " + value;
  return true;
}

void CParamContainer::Clear() {
  for (int i = 1; i < count_; ++i) slots_[i][0] = '\0';
  count_ = 1;
  argv_[0] = slots_[0];
  argv_[1] = nullptr;
  commandText_ = kCommandTextStart;
  error_.clear();
}

std::vector<std::string> CParamContainer::Arguments() const {
  std::vector<std::string> arguments;
  for (int i = 1; i < count_; ++i) arguments.emplace_back(slots_[i]);
  return arguments;
}

namespace {

// Enough of a text to recognise it in a message.
std::string Excerpt(const std::string& text) {
  constexpr size_t kShown = 48;
  std::string shown = text.substr(0, kShown);
  // Zero bytes become blanks so that the excerpt of a text refused for holding one still reads as
  // part of the message; 48 bytes are kept, then "..." is added.
  for (char& c : shown) {
    if (c == '\0') c = ' ';
  }
  return text.size() > kShown ? shown + "..." : shown;
}

}  // namespace

bool CParamContainer::Refuse(const std::string& option, const std::string& value, const std::string& reason) {
  if (error_.empty()) {
    std::string what = option.empty() ? "argument \"" + Excerpt(value) + "\"" : "option \"" + Excerpt(option) + "\"";
    if (!option.empty() && !value.empty()) what += " with \"" + Excerpt(value) + "\"";
    error_ = "The encoder argument list refused " + what + ": " + reason + ".";
  }
  return false;
}

void CParamContainer::Store(const std::string& text) {
  std::memcpy(slots_[count_], text.data(), text.size());
  slots_[count_][text.size()] = '\0';
  argv_[count_] = slots_[count_];
  ++count_;
  argv_[count_] = nullptr;
}

std::string FormatArgument(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list sizing;
  va_copy(sizing, args);
  // The first pass only measures, and it works on a copy because a va_list that has been read once
  // cannot be read again; a format error or an empty result gives an empty string.
  int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
}
