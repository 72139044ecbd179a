#pragma once

#include <string>

#include "platform/com/com_types.h"

// Names of the languages a DVD marks its streams with: the two-letter
// ISO 639-1 codes (and the older codes discs still carry), named in English.
// Empty for no code, an unknown one or anything that is not two letters.
std::string DvdLanguageName(WORD code);
