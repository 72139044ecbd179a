/*
 * Hands out the site address fixed at build time, empty when unset.
 */
#include "ripper/ripper_constants.h"

#ifndef VELK_RIPPER_SITE
#define VELK_RIPPER_SITE ""
#endif

const char* RipperBuiltInSite() { return VELK_RIPPER_SITE; }
