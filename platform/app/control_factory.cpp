/*
 * Maps the class names used in dialog layouts to control objects and registers those classes with
 * the window layer once per process.
 */
#include "platform/app/control_factory.h"

#include <algorithm>
#include <cctype>

#include "platform/app/button.h"
#include "platform/app/combo_box.h"
#include "platform/app/edit.h"
#include "platform/app/list_box.h"
#include "platform/app/list_view.h"
#include "platform/app/progress_bar.h"
#include "platform/app/scroll_bar.h"
#include "platform/app/slider.h"
#include "platform/app/static_control.h"
#include "platform/app/tab_control.h"

namespace app {
namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

void RegisterControlClasses() {
  // The function-local static runs the registration once; later calls only read it.
  static const bool registered = [] {
    // These classes are registered with CS_DBLCLKS and the classes in the second loop without it;
    // neither set is given a background colour.
    for (const char* name : {kStaticClass, kButtonClass, kEditClass, kListViewClass, kListBoxClass, kComboListClass})
      win::RegisterWindowClass(win::WindowClass{name, win::CS_DBLCLKS, std::nullopt});
    for (const char* name : {kComboBoxClass, kProgressClass, kScrollBarClass, kSliderClass, kTabClass})
      win::RegisterWindowClass(win::WindowClass{name, 0, std::nullopt});
    return true;
  }();
  (void)registered;
}

std::unique_ptr<Wnd> MakeControl(const std::string& className) {
  // Both sides are lower-cased, so "BUTTON" and "button" both give a Button; an unknown name,
  // including the list popup's class, falls through to a plain Wnd.
  const std::string name = Lower(className);
  if (name == Lower(kStaticClass)) return std::make_unique<StaticControl>();
  if (name == Lower(kButtonClass)) return std::make_unique<Button>();
  if (name == Lower(kEditClass)) return std::make_unique<Edit>();
  if (name == Lower(kComboBoxClass)) return std::make_unique<ComboBox>();
  if (name == Lower(kListBoxClass)) return std::make_unique<ListBox>();
  if (name == Lower(kProgressClass)) return std::make_unique<ProgressBar>();
  if (name == Lower(kScrollBarClass)) return std::make_unique<ScrollBar>();
  if (name == Lower(kSliderClass)) return std::make_unique<Slider>();
  if (name == Lower(kListViewClass)) return std::make_unique<ListView>();
  if (name == Lower(kTabClass)) return std::make_unique<TabControl>();
  return std::make_unique<Wnd>();
}

}  // namespace app
