/*
 * The maker's site is fixed when the program is built: VELK_CONVERTER_SITE, or an empty string
 * when the build names none.
 */
#include "converter/product_constants.h"

#ifndef VELK_CONVERTER_SITE
#define VELK_CONVERTER_SITE ""
#endif

const char* BuiltInMakerSite() { return VELK_CONVERTER_SITE; }
