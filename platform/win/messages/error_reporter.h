#pragma once

#include <functional>
#include <string>

namespace win {

// The framework's report of an error raised inside a message handler.
// Dispatch (posted and sent messages and timers alike) catches
// InvalidArgumentError and reports kInvalidArgumentText; the handler's
// result is then 0. The default reporter writes the text to standard error;
// the application installs its message box. An empty function restores the
// default. The reporter runs on the thread that dispatched the message and
// may run a modal loop.
void SetErrorReporter(std::function<void(const std::string&)> reporter);

// Hands the text to the installed reporter; never throws.
void ReportError(const std::string& text);

}  // namespace win
