#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The program's own read-only XML reader. It is small and deliberately not a
// conforming parser: it reads the profile files and answers slash-separated
// path lookups, and nothing more.

// Where the reader's messages go. "Debug" messages are the ones the
// converter sends to the debugger output; the rest go to standard output.
struct DOMMessageSinks {
  std::function<void(const std::string&)> debug;
  std::function<void(const std::string&)> standard;
};
// Replaces the sinks (tests capture the messages); returns the previous ones.
DOMMessageSinks SetDOMMessageSinks(DOMMessageSinks sinks);

class DOMElement {
 public:
  DOMElement() = default;
  // Appends the new element to parent's children (parent owns it); nullptr
  // when there is no parent, since nobody would own the element.
  static DOMElement* CreateChild(DOMElement* parent);
  // Frees the subtree without recursion, so no nesting depth can exhaust the stack.
  virtual ~DOMElement();

  DOMElement(const DOMElement&) = delete;
  DOMElement& operator=(const DOMElement&) = delete;

  std::string GetName() const { return name_; }
  std::string GetAttribute(const std::string& name) const;
  std::string GetText() const { return text_; }
  int GetDepth() const { return depth_; }
  DOMElement* GetParent() const { return parent_; }
  DOMElement* GetNextSibling() const { return next_; }
  DOMElement* GetPreviousSibling() const { return previous_; }
  const std::vector<std::unique_ptr<DOMElement>>& GetChildren() const { return children_; }
  const std::map<std::string, std::string>& GetAttributes() const { return attributes_; }

  // Calls visitor for this element and then depth first for every element
  // below; the first non-zero result ends the walk and is returned. 0 when
  // the walk completes or there is no visitor.
  using Visitor = int (*)(DOMElement* element, void* user);
  int Visit(Visitor visitor, void* user);

 private:
  friend class DOMDocument;
  std::string name_;
  std::string text_;
  int depth_ = 0;
  DOMElement* parent_ = nullptr;
  DOMElement* next_ = nullptr;
  DOMElement* previous_ = nullptr;
  std::vector<std::unique_ptr<DOMElement>> children_;
  std::map<std::string, std::string> attributes_;
};

class DOMDocument {
 public:
  DOMDocument() = default;
  virtual ~DOMDocument() = default;

  // 0 when the file was read and parsed, -1 otherwise.
  int LoadFile(const std::string& path);
  // The same for a text in memory.
  int Parse(const std::string& text);

  DOMElement& GetRoot() { return root_; }
  const std::string& GetVersion() const { return version_; }
  const std::string& GetEncoding() const { return encoding_; }

 private:
  // Called whenever the tree is about to be rebuilt, so holders of element
  // pointers into it can forget them.
  virtual void OnTreeDiscarded() {}

  void ResetTree();
  void ParseDeclaration();
  int ParseRoot();
  // Reads the text run before the next tag and the tag's body; false when
  // there is no complete tag left.
  bool NextTag(std::string& run, std::string& body);
  int ParseElement(DOMElement& element);
  bool ParseTagBody(const std::string& body, DOMElement& element);

  // A byte index; unsigned and full width so no text length can overflow it.
  std::size_t position_ = 0;
  std::string text_;
  std::string version_ = "1.0";
  std::string encoding_ = "GB2312";
  DOMElement root_;
};

// A document with a current element and the last match of a path lookup.
class DOMNavigator : public DOMDocument {
 public:
  void Reset();
  int Load(const std::string& path);
  DOMElement* Select(const std::string& path);
  DOMElement* MoveToNextSibling(bool move);
  bool AttributeAt(const std::string& path, const std::string& name, std::string& out);
  bool TextAt(const std::string& path, std::string& out);

  DOMElement* GetCurrent() const { return current_; }
  void SetCurrent(DOMElement* element) { current_ = element; }
  DOMElement* GetLastMatch() const { return lastMatch_; }

 private:
  // The elements both pointers refer to are gone once the tree is rebuilt.
  void OnTreeDiscarded() override;

  DOMElement* current_ = nullptr;
  DOMElement* lastMatch_ = nullptr;
};
