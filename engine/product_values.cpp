/*
 * Keeps the installed values in one function-local static, which each install overwrites whole.
 */
#include "engine/product_values.h"

std::string SavePathInUse;
std::string AppTitle;

namespace {

ProductValues& Installed() {
  static ProductValues values;
  return values;
}

}  // namespace

void InstallProductValues(const ProductValues& values) { Installed() = values; }

const ProductValues& RunningProduct() { return Installed(); }
