#include "engine/dom_document.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

bool IsXmlWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimXmlWhitespace(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsXmlWhitespace(text[first])) ++first;
  while (last > first && IsXmlWhitespace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::size_t FindXmlWhitespace(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsXmlWhitespace(text[i])) return i;
  }
  return std::string::npos;
}

void WriteTo(std::FILE* stream, const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stream);
  std::fflush(stream);
}

// Function-local statics: the process-wide documents may load before main.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

DOMMessageSinks& Sinks() {
  static DOMMessageSinks sinks{
      [](const std::string& message) { WriteTo(stderr, message); },
      [](const std::string& message) { WriteTo(stdout, message); },
  };
  return sinks;
}

enum class Sink { kDebug, kStandard };

void Report(Sink sink, const std::string& message) {
  std::function<void(const std::string&)> target;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    target = sink == Sink::kDebug ? Sinks().debug : Sinks().standard;
  }
  if (target) target(message);
}

// The walk order of Visit and of path lookups: start itself, then depth
// first in child order. Kept off the call stack so that no nesting depth of
// a malformed file can overflow it.
template <typename Stop>
DOMElement* WalkDepthFirst(DOMElement* start, Stop&& stop) {
  std::vector<DOMElement*> pending{start};
  while (!pending.empty()) {
    DOMElement* element = pending.back();
    pending.pop_back();
    if (stop(element)) return element;
    const auto& children = element->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

// Reads the quoted value after the first occurrence of word in text; false
// when the word does not occur. Double quotes are looked for first; without a
// complete pair of either kind the value is fallback.
bool ReadDeclarationValue(const std::string& text, const std::string& word, const char* fallback,
                          std::string& value) {
  std::size_t at = text.find(word);
  if (at == std::string::npos) return false;
  std::size_t from = at + word.size();
  for (char quote : {'"', '\''}) {
    std::size_t open = text.find(quote, from);
    if (open == std::string::npos) continue;
    std::size_t close = text.find(quote, open + 1);
    if (close == std::string::npos) continue;
    value = text.substr(open + 1, close - open - 1);
    return true;
  }
  value = fallback;
  return true;
}

}  // namespace

DOMMessageSinks SetDOMMessageSinks(DOMMessageSinks sinks) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  std::swap(Sinks(), sinks);
  return sinks;
}

// ---------------------------------------------------------------------------
// DOMElement

DOMElement* DOMElement::CreateChild(DOMElement* parent) {
  if (parent == nullptr) return nullptr;
  auto child = std::make_unique<DOMElement>();
  child->parent_ = parent;
  child->depth_ = parent->depth_ + 1;
  if (!parent->children_.empty()) {
    DOMElement* last = parent->children_.back().get();
    last->next_ = child.get();
    child->previous_ = last;
  }
  parent->children_.push_back(std::move(child));
  return parent->children_.back().get();
}

DOMElement::~DOMElement() {
  // Each element taken off the list has no children left, so its own
  // destructor does not descend.
  std::vector<std::unique_ptr<DOMElement>> pending = std::move(children_);
  children_.clear();
  while (!pending.empty()) {
    std::unique_ptr<DOMElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->children_) pending.push_back(std::move(child));
    element->children_.clear();
  }
}

std::string DOMElement::GetAttribute(const std::string& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? std::string() : it->second;
}

int DOMElement::Visit(Visitor visitor, void* user) {
  if (visitor == nullptr) return 0;
  int result = 0;
  WalkDepthFirst(this, [&](DOMElement* element) {
    result = visitor(element, user);
    return result != 0;
  });
  return result;
}

// ---------------------------------------------------------------------------
// DOMDocument

int DOMDocument::LoadFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return -1;
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  if (size <= 0) return -1;
  file.seekg(0, std::ios::beg);

  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const std::length_error&) {
    return -1;
  }
  file.read(bytes.data(), size);
  std::streamsize read = file.gcount();
  if (read <= 0) return -1;
  bytes.resize(static_cast<std::size_t>(read));
  file.close();
  // Parse stops at the first zero byte.
  return Parse(bytes);
}

int DOMDocument::Parse(const std::string& text) {
  position_ = 0;
  // The text is a C string to this reader: a zero byte ends it.
  text_ = text.substr(0, text.find('\0'));
  ResetTree();
  ParseDeclaration();
  return ParseRoot();
}

void DOMDocument::ResetTree() {
  OnTreeDiscarded();
  // The whole root goes, not only its children: a text or name left over
  // from an earlier file would otherwise survive a parse that never sets it.
  root_.children_.clear();
  root_.name_.clear();
  root_.text_.clear();
  root_.attributes_.clear();
}

void DOMDocument::ParseDeclaration() {
  // The words are searched anywhere in the text; the declaration itself is
  // not checked.
  if (!ReadDeclarationValue(text_, "version", "1.0", version_)) version_ = "1.0";
  ReadDeclarationValue(text_, "encoding", "GB2312", encoding_);
}

int DOMDocument::ParseRoot() {
  std::size_t start = 0;
  std::size_t question = text_.rfind("?>");
  if (question != std::string::npos) start = question + 2;

  std::size_t open = text_.find('<', start);
  if (open == std::string::npos) {
    Report(Sink::kStandard, "ERROR: It is not XML Document.\n");
    return -1;
  }
  std::size_t close = text_.find('>', open + 1);
  if (close == std::string::npos || close == open + 1) {
    Report(Sink::kStandard, "ERROR: There is no tag name int the XML root.\n");
    return -1;
  }
  std::string tag = text_.substr(open + 1, close - open - 1);
  root_.name_ = tag.substr(0, tag.find(' '));
  position_ = close + 1;

  if (text_.rfind("/" + root_.name_) == std::string::npos) {
    Report(Sink::kStandard, "ERROR: Root tag nomatch.\n");
    return -1;
  }
  return ParseElement(root_);
}

bool DOMDocument::NextTag(std::string& run, std::string& body) {
  std::size_t first = position_;
  while (first < text_.size() && IsXmlWhitespace(text_[first])) ++first;
  if (first >= text_.size()) return false;
  std::size_t open = text_.find('<', first);
  if (open == std::string::npos) return false;
  std::size_t close = text_.find('>', open + 1);
  if (close == std::string::npos) return false;
  run = text_.substr(first, open - first);
  body = text_.substr(open + 1, close - open - 1);
  position_ = close + 1;
  return true;
}

int DOMDocument::ParseElement(DOMElement& element) {
  // Nested elements are followed with an explicit "current" element instead
  // of recursion: a file of deeply nested tags must not exhaust the stack.
  DOMElement* current = &element;
  std::string run;
  std::string body;
  while (position_ < text_.size()) {
    if (!NextTag(run, body)) {
      Report(Sink::kDebug, "Error: Without a finish tag for <" + current->name_ + ">.\n");
      return -1;
    }
    if (!run.empty()) current->text_ = run;

    if (!body.empty() && body[0] == '/') {
      if (body.compare(1, std::string::npos, current->name_) != 0) {
        Report(Sink::kDebug, "ERROR: Can't find a end tag for <" + current->name_ + ">.\n");
        return -1;
      }
      if (current == &element) return 0;
      current = current->parent_;
      continue;
    }
    // "<>" names nothing; it fails like a tag that cannot be split.
    if (body.empty()) return -1;

    DOMElement* child = DOMElement::CreateChild(current);
    bool empty = body.back() == '/';
    if (empty) body.pop_back();
    if (!ParseTagBody(body, *child)) return -1;
    if (!empty) current = child;
  }
  Report(Sink::kStandard, "Error: without a finish tag for <" + current->name_ + ">.\n");
  return -1;
}

bool DOMDocument::ParseTagBody(const std::string& body, DOMElement& element) {
  element.attributes_.clear();
  std::string tag = TrimXmlWhitespace(body);
  std::size_t nameEnd = FindXmlWhitespace(tag);
  if (nameEnd == std::string::npos) {
    element.name_ = tag;
    return true;
  }
  element.name_ = tag.substr(0, nameEnd);

  std::size_t position = nameEnd;
  std::size_t lastClose = std::string::npos;
  for (;;) {
    std::size_t equals = tag.find('=', position);
    if (equals == std::string::npos) break;
    std::string name = TrimXmlWhitespace(tag.substr(position, equals - position));
    // Whatever stands between "=" and the opening quote is skipped, and the
    // two quotes need not be of the same kind.
    std::size_t open = tag.find('"', equals + 1);
    if (open == std::string::npos) open = tag.find('\'', equals + 1);
    if (open == std::string::npos) return false;
    std::size_t close = tag.find('"', open + 1);
    if (close == std::string::npos) close = tag.find('\'', open + 1);
    if (close == std::string::npos) return false;
    // emplace keeps the first value of a repeated name.
    element.attributes_.emplace(name, TrimXmlWhitespace(tag.substr(open + 1, close - open - 1)));
    position = close + 1;
    lastClose = close;
  }
  // A trailing word that is not an attribute fails the tag.
  return lastClose != std::string::npos && lastClose + 1 == tag.size();
}

// ---------------------------------------------------------------------------
// DOMNavigator

void DOMNavigator::Reset() {
  current_ = nullptr;
  lastMatch_ = nullptr;
}

void DOMNavigator::OnTreeDiscarded() { Reset(); }

int DOMNavigator::Load(const std::string& path) {
  int result = LoadFile(path);
  current_ = &GetRoot();
  return result;
}

DOMElement* DOMNavigator::Select(const std::string& path) {
  DOMElement* start = nullptr;
  std::size_t position = 0;
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
    start = &GetRoot();
    position = 1;
  } else {
    if (current_ == nullptr) current_ = &GetRoot();
    start = current_;
  }

  lastMatch_ = nullptr;
  while (position < path.size()) {
    std::size_t slash = path.find('/', position);
    if (slash == std::string::npos) slash = path.size();
    std::string piece = path.substr(position, slash - position);
    position = slash + 1;
    if (piece.empty()) continue;

    DOMElement* found =
        WalkDepthFirst(start, [&](DOMElement* element) { return element->GetName() == piece; });
    if (found == nullptr) {
      // A lookup that fails as a whole leaves no match behind.
      lastMatch_ = nullptr;
      return nullptr;
    }
    lastMatch_ = found;
    start = found;
  }
  return lastMatch_;
}

DOMElement* DOMNavigator::MoveToNextSibling(bool move) {
  if (current_ == nullptr) return nullptr;
  DOMElement* next = current_->GetNextSibling();
  if (move && next != nullptr) current_ = next;
  return next;
}

bool DOMNavigator::AttributeAt(const std::string& path, const std::string& name, std::string& out) {
  DOMElement* element = Select(path);
  if (element == nullptr) return false;
  out = element->GetAttribute(name);
  return true;
}

bool DOMNavigator::TextAt(const std::string& path, std::string& out) {
  DOMElement* element = Select(path);
  if (element == nullptr) return false;
  out = element->GetText();
  return true;
}
