#pragma once

#include <memory>
#include <string>

#include "platform/app/wnd.h"

// Standard controls by class name, for dialog layouts. Stable API.

namespace app {

// Registers the standard control classes with the layer (once).
void RegisterControlClasses();
// A control object for a class name (case ignored); a plain Wnd for names
// that are not standard controls.
std::unique_ptr<Wnd> MakeControl(const std::string& className);

}  // namespace app
