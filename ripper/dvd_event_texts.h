#pragma once

#include <string>

#include "platform/com/com_types.h"

// The texts the navigation core shows for the graph's DVD errors and
// warnings, by the event's first parameter.

inline constexpr const char* kDvdErrorCaption = "Error";
inline constexpr const char* kDvdWarningCaption = "Warning";
inline constexpr const char* kParentalLevelCaption = "Accept Change?";

// Every error has a text: codes the core does not know get the text of the
// unexpected error, so a failing disc never stops without a word.
const char* DvdErrorText(LONG_PTR code);
// Null for warnings that are not shown.
const char* DvdWarningText(LONG_PTR code);
// "Accept Parental Level Change Request to level %d?"
std::string ParentalLevelQuestion(LONG_PTR level);
