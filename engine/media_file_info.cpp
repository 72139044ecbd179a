/*
 * Copies a text into a fixed codec field, cut so the terminating zero always fits.
 */
#include "engine/media_file_info.h"

#include <cstring>

void SetCodecText(char (&field)[MEDIAFILEINFO::kCodecTextSize], const std::string& text) {
  size_t length = text.size() < sizeof(field) - 1 ? text.size() : sizeof(field) - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}
