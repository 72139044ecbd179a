/*
 * Tests a small XML reader, DOMDocument, and DOMNavigator, which parses the same way and adds a
 * current element, a last match and slash-separated path lookups. The reader reports errors
 * through two replaceable message sinks, a debug one and a standard one. The fixture captures
 * both, so each test can demand exactly which message went to which sink, or that there was none.
 * The tests run from parsing and its exact failures, through version and encoding, tree links and
 * Visit, to Select, sibling walks, the attribute and text helpers, file loading, and cut-short or
 * very deep input.
 */
#include "engine/dom_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Captures the reader's messages while it lives, then puts the old sinks back.
class MessageCapture {
 public:
  // Installs one sink per stream, each appending to this object's strings; SetDOMMessageSinks
  // returns the sinks that were in place, which are kept so the destructor can restore them.
  MessageCapture() {
    previous_ = SetDOMMessageSinks({[this](const std::string& m) { debug += m; },
                                    [this](const std::string& m) { standard += m; }});
  }
  ~MessageCapture() { SetDOMMessageSinks(previous_); }
  // Copying is deleted because the installed lambdas capture this, and a copy would leave the
  // sinks writing into the original object.
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // Empties both strings so that each table case checks only its own messages.
  void Clear() {
    debug.clear();
    standard.clear();
  }

  // Everything the debug sink received since the last Clear, in order.
  std::string debug;
  // Everything the standard sink received since the last Clear, in order.
  std::string standard;

 private:
  DOMMessageSinks previous_;
};

// name[attr=value,...]{text}(children...) — enough to compare whole trees.
std::string Describe(const DOMElement& element) {
  // For an element item with attribute a=1, text t and child b, the result is "item[a=1]{t}(b)".
  // Attributes appear in the order GetAttributes yields them, which the file test shows to be by
  // name rather than as written. An element with an empty name, no text, no attributes and no
  // children gives "".
  std::string out = element.GetName();
  if (!element.GetAttributes().empty()) {
    out += "[";
    bool first = true;
    for (const auto& [name, value] : element.GetAttributes()) {
      if (!first) out += ",";
      out += name + "=" + value;
      first = false;
    }
    out += "]";
  }
  if (!element.GetText().empty()) out += "{" + element.GetText() + "}";
  if (!element.GetChildren().empty()) {
    out += "(";
    bool first = true;
    for (const auto& child : element.GetChildren()) {
      if (!first) out += " ";
      out += Describe(*child);
      first = false;
    }
    out += ")";
  }
  return out;
}

// Names an element found by a lookup by its tag and its "id" attribute.
std::string Label(const DOMElement* element) {
  // Null gives "none", and an element without an id gives its bare tag.
  if (element == nullptr) return "none";
  std::string id = element->GetAttribute("id");
  return id.empty() ? element->GetName() : element->GetName() + "#" + id;
}

class DOMDocumentTest : public ::testing::Test {
 protected:
  // messages_ is declared before doc_, so the capture's sinks are in place before doc_ is built
  // and are restored only after doc_ is destroyed.
  MessageCapture messages_;
  DOMNavigator doc_;
};

// ---------------------------------------------------------------------------
// What the reader builds from a text

TEST_F(DOMDocumentTest, BuildsTreesAndFailsQuietlyOnTagsItCannotSplit) {
  struct Case {
    const char* label;
    std::string xml;
    // 0 when Parse succeeds, -1 when it fails.
    int result;
    // Describe of the root after the parse, partial trees included.
    std::string tree;
  };
  // Each label states the rule its case shows. Text rules: only the last non-empty run between
  // children is kept, runs of whitespace alone are dropped, and entities and bytes above 127 are
  // left as written.
  const std::vector<Case> cases = {
      {"quotes of both kinds, spaces around =",
       "<xml><item a = \"1\"  b= ' two ' /></xml>", 0, "xml(item[a=1,b=two])"},
      {"a repeated attribute keeps its first value", "<xml><item a=\"1\" a=\"2\"/></xml>", 0,
       "xml(item[a=1])"},
      {"empty elements with and without a space before /", "<xml><e/><f /></xml>", 0, "xml(e f)"},
      {"a tab ends the name", "<xml><item\ta=\"1\"/></xml>", 0, "xml(item[a=1])"},
      {"a word in front of an attribute joins its name", "<xml><item flag a=\"1\"/></xml>", 0,
       "xml(item[flag a=1])"},
      {"anything between = and the quote is skipped", "<xml><item a=junk\"1\"/></xml>", 0,
       "xml(item[a=1])"},
      {"the two quotes of a value may differ", "<xml><item a=\"1'/></xml>", 0, "xml(item[a=1])"},
      {"a double quote further on wins over a nearer single one",
       "<xml><item a='1' b=\"2\"/></xml>", 0, "xml(item[a=2])"},
      {"entities stay as written", "<xml><item a=\"&amp;\">&lt;</item></xml>", 0,
       "xml(item[a=&amp;]{&lt;})"},
      {"bytes above 127 pass through", "<xml><item a=\"\xc3\xa9\">\xff</item></xml>", 0,
       "xml(item[a=\xc3\xa9]{\xff})"},
      {"the last non-empty text run wins", "<xml><a>first<b/>second</a></xml>", 0,
       "xml(a{second}(b))"},
      {"a run followed only by a child stays", "<xml><a>text<b/></a></xml>", 0,
       "xml(a{text}(b))"},
      {"whitespace around children is no text", "<xml>\n  <a/>\r\n\t<b/>\n</xml>", 0, "xml(a b)"},
      {"a line break before the end tag stays", "<xml><a>  text\n</a></xml>", 0,
       "xml(a{text\n})"},
      {"the root's attributes are not stored", "<xml version=\"1\" a=\"2\"><item/></xml>", 0,
       "xml(item)"},
      {"anything after the root's end tag is ignored", "<xml><a/></xml><junk a=", 0, "xml(a)"},
      {"a ?> moves the search for the root past it",
       "<?xml version=\"1.0\"?><xml><a>1</a><?pi?><b>2</b></xml>", 0, "b{2}"},
      // Failures below keep what was built before them, without a message.
      {"a word after the name fails", "<xml><a/><item flag/></xml>", -1, "xml(a item)"},
      {"a word after the last attribute fails", "<xml><item a=\"1\" flag/></xml>", -1,
       "xml(item[a=1])"},
      {"a value without quotes fails", "<xml><item a=1/></xml>", -1, "xml(item)"},
      {"a value without its closing quote fails", "<xml><item a=\"1/></xml>", -1, "xml(item)"},
      {"a > inside a value ends the tag early", "<xml><item a=\"x>y\"/></xml>", -1, "xml(item)"},
      {"a comment inside an element fails", "<xml><a/><!-- note --></xml>", -1, "xml(a !--)"},
      {"an empty tag fails", "<xml><a/><></xml>", -1, "xml(a)"},
      {"an empty tag at the very end fails", "<xml>/xml<>", -1, "xml{/xml}"},
  };
  // Every case, the failing ones included, must leave both sinks empty: these failures are silent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages_.Clear();
    // doc_ is reused across cases, so each Parse must replace the tree left by the one before.
    EXPECT_EQ(doc_.Parse(c.xml), c.result);
    EXPECT_EQ(Describe(doc_.GetRoot()), c.tree);
    EXPECT_EQ(messages_.debug, "");
    EXPECT_EQ(messages_.standard, "");
  }
}

TEST_F(DOMDocumentTest, ReportsEachParseErrorOnItsOwnSink) {
  struct Case {
    const char* label;
    std::string xml;
    std::string debug;
    std::string standard;
  };
  // Problems with the root go to the standard sink and problems inside it to the debug sink, each
  // with its exact wording; the last case, text ending right after a tag, writes to the standard
  // sink with a lower-case "without".
  const std::vector<Case> cases = {
      {"empty text", "", "", "ERROR: It is not XML Document.\n"},
      {"no tag at all", "just text", "", "ERROR: It is not XML Document.\n"},
      {"everything before the last ?>", "<xml></xml><?x?>", "", "ERROR: It is not XML Document.\n"},
      {"empty root tag", "<></>", "", "ERROR: There is no tag name int the XML root.\n"},
      {"root tag never closed", "<xml", "", "ERROR: There is no tag name int the XML root.\n"},
      {"no end tag of the root", "<xml></lmx>", "", "ERROR: Root tag nomatch.\n"},
      {"only the space ends the root's name", "<xml\n></xml>", "", "ERROR: Root tag nomatch.\n"},
      {"comment before the root", "<!-- c --><xml></xml>", "", "ERROR: Root tag nomatch.\n"},
      {"doctype before the root", "<!DOCTYPE xml><xml></xml>", "", "ERROR: Root tag nomatch.\n"},
      {"unclosed inner element", "<xml><outer><inner></outer></xml>",
       "ERROR: Can't find a end tag for <inner>.\n", ""},
      {"space before the end tag's >", "<xml><a></a ></xml>",
       "ERROR: Can't find a end tag for <a>.\n", ""},
      {"end tag with no name", "<xml><a></></xml>", "ERROR: Can't find a end tag for <a>.\n", ""},
      {"no tag left in an element", "<xml><a>/xml", "Error: Without a finish tag for <a>.\n", ""},
      {"only whitespace left", "<xml>/xml<a></a> \n", "Error: Without a finish tag for <xml>.\n",
       ""},
      {"last tag never closed", "<xml><a></a></xml", "Error: Without a finish tag for <xml>.\n",
       ""},
      {"text ends right after a tag", "<xml>/xml<a></a>", "",
       "Error: without a finish tag for <xml>.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages_.Clear();
    // Every case fails with -1, whichever sink gets the message.
    EXPECT_EQ(doc_.Parse(c.xml), -1);
    EXPECT_EQ(messages_.debug, c.debug);
    EXPECT_EQ(messages_.standard, c.standard);
  }
}

// With no sinks set, standard messages go to stdout and debug messages to stderr: "not xml" gives
// the first, the unclosed <a> the second.
TEST(DOMMessageSinksTest, DefaultSinksAreStandardErrorAndOutput) {
  DOMDocument doc;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  doc.Parse("not xml");
  doc.Parse("<xml><a></xml>");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "ERROR: It is not XML Document.\n");
  EXPECT_EQ(err, "ERROR: Can't find a end tag for <a>.\n");
}

// The reader looks for the words version and encoding anywhere in the text and takes the next
// quoted value after each, even one belonging to a later attribute; without the word, or with no
// quotes after it, the defaults "1.0" and "GB2312" stand.
TEST_F(DOMDocumentTest, ReadsVersionAndEncodingFromAnywhereInTheText) {
  struct Case {
    const char* label;
    std::string xml;
    std::string version;
    std::string encoding;
  };
  const std::vector<Case> cases = {
      {"double quotes", "<?xml version=\"1.1\" encoding=\"UTF-8\"?><x></x>", "1.1", "UTF-8"},
      {"single quotes", "<?xml version='1.2' encoding='Big5'?><x></x>", "1.2", "Big5"},
      {"no declaration", "<x></x>", "1.0", "GB2312"},
      {"the word inside the document", "<x><y version=\"3\"/></x>", "3", "GB2312"},
      {"the next quotes anywhere after the word", "<?xml version=1?><x a=\"7\"></x>", "7",
       "GB2312"},
      {"no quotes after the word", "<x></x> version encoding", "1.0", "GB2312"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DOMDocument doc;
    EXPECT_EQ(doc.Parse(c.xml), 0);
    EXPECT_EQ(doc.GetVersion(), c.version);
    EXPECT_EQ(doc.GetEncoding(), c.encoding);
  }
}

// On the same object the version goes back to "1.0" on every parse, but the encoding changes only
// when the word appears: the second parse keeps "UTF-8", and the third, with the word but no
// quoted value, falls back to "GB2312".
TEST_F(DOMDocumentTest, EncodingSurvivesATextWithoutTheWordButVersionDoesNot) {
  ASSERT_EQ(doc_.Parse("<?xml version=\"2.0\" encoding=\"UTF-8\"?><x></x>"), 0);
  ASSERT_EQ(doc_.Parse("<x></x>"), 0);
  EXPECT_EQ(doc_.GetVersion(), "1.0");
  EXPECT_EQ(doc_.GetEncoding(), "UTF-8");
  ASSERT_EQ(doc_.Parse("<x encoding=utf8></x>"), 0);
  EXPECT_EQ(doc_.GetEncoding(), "GB2312");
}

// Depth counts from 0 at the root; siblings are linked only among children of one parent, so c, an
// only child, has no next sibling even though b follows its parent.
TEST_F(DOMDocumentTest, LinksParentsSiblingsAndDepths) {
  ASSERT_EQ(doc_.Parse("<xml><a><c/></a><b/></xml>"), 0);
  DOMElement& root = doc_.GetRoot();
  ASSERT_EQ(root.GetChildren().size(), 2u);
  DOMElement* a = root.GetChildren()[0].get();
  DOMElement* b = root.GetChildren()[1].get();
  ASSERT_EQ(a->GetChildren().size(), 1u);
  DOMElement* c = a->GetChildren()[0].get();

  EXPECT_EQ(root.GetDepth(), 0);
  EXPECT_EQ(root.GetParent(), nullptr);
  EXPECT_EQ(a->GetDepth(), 1);
  EXPECT_EQ(c->GetDepth(), 2);
  EXPECT_EQ(a->GetParent(), &root);
  EXPECT_EQ(c->GetParent(), a);
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(b->GetPreviousSibling(), a);
  EXPECT_EQ(a->GetPreviousSibling(), nullptr);
  EXPECT_EQ(b->GetNextSibling(), nullptr);
  EXPECT_EQ(c->GetNextSibling(), nullptr);
}

TEST(DOMElementTest, CreateChildNeedsAnOwner) {
  // CreateChild with no owner returns null rather than a parentless element.
  EXPECT_EQ(DOMElement::CreateChild(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Visiting

int RecordName(DOMElement* element, void* user) {
  // Appends each visited name and returns 0 so that the walk goes on.
  static_cast<std::string*>(user)->append(element->GetName());
  return 0;
}

int StopAtC(DOMElement* element, void* user) {
  static_cast<std::string*>(user)->append(element->GetName());
  // A non-zero return stops Visit, which passes that value back; 7 makes the stop visible.
  return element->GetName() == "c" ? 7 : 0;
}

TEST_F(DOMDocumentTest, VisitWalksDepthFirstAndStopsAtTheFirstNonZeroResult) {
  ASSERT_EQ(doc_.Parse("<r><a><c/><d/></a><b><e/></b></r>"), 0);
  std::string order;
  // Visit goes depth first, each parent before its children: "racdbe".
  EXPECT_EQ(doc_.GetRoot().Visit(RecordName, &order), 0);
  EXPECT_EQ(order, "racdbe");

  order.clear();
  // The walk stops right after c: d, b and e are never visited.
  EXPECT_EQ(doc_.GetRoot().Visit(StopAtC, &order), 7);
  EXPECT_EQ(order, "rac");

  order.clear();
  // Visiting from b covers only b's subtree.
  EXPECT_EQ(doc_.GetRoot().GetChildren()[1]->Visit(RecordName, &order), 0);
  EXPECT_EQ(order, "be");

  // A null callback makes Visit return 0.
  EXPECT_EQ(doc_.GetRoot().Visit(nullptr, &order), 0);
}

// ---------------------------------------------------------------------------
// Path lookups

class DOMNavigatorTest : public DOMDocumentTest {
 protected:
  // Each test starts from this document already parsed; SetUp fails the test when it does not
  // parse.
  void SetUp() override { ASSERT_EQ(doc_.Parse(kDocument), 0); }

  // The document holds a profile list with a differently tagged sibling, a target nested deeper
  // than a later one, and a tag name containing a backslash.
  static constexpr const char* kDocument =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
      "<xml>\n"
      "  <datalist>\n"
      "    <ipod>\n"
      "      <profile id=\"P1\" format=\"mp4\"/>\n"
      "      <other id=\"P2\" format=\"avi\"/>\n"
      "      <profile id=\"P3\"/>\n"
      "    </ipod>\n"
      "    <psp><profile id=\"P4\">MPEG-4;H.264</profile></psp>\n"
      "  </datalist>\n"
      "  <deep><a><b><target id=\"deeper\"/></b></a><target id=\"shallower\"/></deep>\n"
      "  <x\\y id=\"backslash\"/>\n"
      "</xml>\n";
};

TEST_F(DOMNavigatorTest, SelectFindsTheFirstMatchDepthFirstBelowThePreviousPiece) {
  struct Case {
    std::string path;
    std::string found;
  };
  // Pieces are split at slashes, empty pieces skipped; each piece is searched depth first from the
  // element the previous one found, that element included, so "xml/xml" finds the root and
  // "target" finds the deeper of two. Matching is case sensitive, a path with no pieces finds
  // nothing, and a leading backslash is passed over while one inside a piece is part of the name.
  const std::vector<Case> cases = {
      {"xml/datalist/", "datalist"},
      {"datalist", "datalist"},
      {"xml/xml", "xml"},
      {"/xml/datalist/ipod/profile", "profile#P1"},
      {"datalist//ipod///profile/", "profile#P1"},
      {"psp/profile", "profile#P4"},
      {"profile", "profile#P1"},
      {"target", "target#deeper"},
      {"\\datalist", "datalist"},
      {"x\\y", "x\\y#backslash"},
      {"", "none"},
      {"/", "none"},
      {"//", "none"},
      {"XML", "none"},
      {"missing", "none"},
      {"ipod/psp", "none"},
      {"datalist/missing", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    DOMElement* found = doc_.Select(c.path);
    EXPECT_EQ(Label(found), c.found);
    // Every lookup records its result as the last match, null included.
    EXPECT_EQ(doc_.GetLastMatch(), found);
  }
}

TEST_F(DOMNavigatorTest, RelativePathsStartAtTheCurrentElement) {
  // A new navigator has no current element.
  EXPECT_EQ(doc_.GetCurrent(), nullptr);
  // A leading slash makes the lookup start at the root and leaves the current element as it is.
  doc_.Select("/datalist");
  EXPECT_EQ(doc_.GetCurrent(), nullptr) << "an absolute lookup leaves no current element";
  // A relative lookup with no current element makes the root current and starts there.
  doc_.Select("datalist");
  EXPECT_EQ(doc_.GetCurrent(), &doc_.GetRoot()) << "a relative lookup makes the root current";

  DOMElement* ipod = doc_.Select("ipod");
  ASSERT_NE(ipod, nullptr);
  doc_.SetCurrent(ipod);
  // With ipod current, relative lookups search only ipod and below it, so psp is not found, while
  // "/psp" starts at the root.
  EXPECT_EQ(Label(doc_.Select("profile")), "profile#P1");
  EXPECT_EQ(Label(doc_.Select("psp")), "none");
  EXPECT_EQ(Label(doc_.Select("/psp")), "psp");
  EXPECT_EQ(Label(doc_.Select("ipod")), "ipod") << "a piece may match the start itself";
  EXPECT_EQ(doc_.GetCurrent(), ipod) << "lookups do not move the current element";

  // Reset clears both the current element and the last match.
  doc_.Reset();
  EXPECT_EQ(doc_.GetCurrent(), nullptr);
  EXPECT_EQ(doc_.GetLastMatch(), nullptr);
}

TEST_F(DOMNavigatorTest, MoveToNextSiblingWalksAProfileListWhateverItsTags) {
  DOMElement* first = doc_.Select("xml/datalist/ipod/profile");
  ASSERT_NE(first, nullptr);
  doc_.SetCurrent(first);

  // With false the sibling is returned and the current element stays where it was.
  EXPECT_EQ(Label(doc_.MoveToNextSibling(false)), "other#P2");
  EXPECT_EQ(doc_.GetCurrent(), first);

  std::vector<std::string> formats{doc_.GetCurrent()->GetAttribute("format")};
  // With true each call moves to the next sibling, whatever its tag, and returns null after the
  // last; an element without the attribute gives an empty string.
  while (doc_.MoveToNextSibling(true) != nullptr) {
    formats.push_back(doc_.GetCurrent()->GetAttribute("format"));
  }
  EXPECT_EQ(formats, (std::vector<std::string>{"mp4", "avi", ""}));
  EXPECT_EQ(Label(doc_.GetCurrent()), "profile#P3");

  doc_.Reset();
  // With no current element there is no sibling to move to.
  EXPECT_EQ(doc_.MoveToNextSibling(true), nullptr);
}

TEST_F(DOMNavigatorTest, AttributeAtAndTextAtReportWhetherTheElementExists) {
  std::string out = "unchanged";
  // AttributeAt returns true when the path finds an element and then writes the attribute's value,
  // an empty string when the attribute is missing.
  EXPECT_TRUE(doc_.AttributeAt("ipod/profile", "format", out));
  EXPECT_EQ(out, "mp4");
  EXPECT_TRUE(doc_.AttributeAt("ipod/profile", "missing", out));
  EXPECT_EQ(out, "");

  out = "unchanged";
  // A path that finds nothing returns false and leaves the output untouched; TextAt follows the
  // same rule with the element's text.
  EXPECT_FALSE(doc_.AttributeAt("psp/missing", "format", out));
  EXPECT_EQ(out, "unchanged");

  EXPECT_TRUE(doc_.TextAt("psp/profile", out));
  EXPECT_EQ(out, "MPEG-4;H.264");
  EXPECT_TRUE(doc_.TextAt("ipod", out));
  EXPECT_EQ(out, "");
  out = "unchanged";
  EXPECT_FALSE(doc_.TextAt("nothing", out));
  EXPECT_EQ(out, "unchanged");
}

TEST_F(DOMNavigatorTest, ReparsingForgetsElementsOfTheOldTree) {
  doc_.SetCurrent(doc_.Select("ipod"));
  ASSERT_NE(doc_.GetLastMatch(), nullptr);
  // A new parse drops the current element and the last match, both of which pointed into the old
  // tree.
  ASSERT_EQ(doc_.Parse("<xml>tail<a/></xml>"), 0);
  EXPECT_EQ(doc_.GetCurrent(), nullptr);
  EXPECT_EQ(doc_.GetLastMatch(), nullptr);
  EXPECT_EQ(Label(doc_.Select("ipod")), "none");

  // Neither the old root's text nor its name may outlive a parse that fails
  // before setting them.
  EXPECT_EQ(doc_.Parse("no xml"), -1);
  EXPECT_EQ(Describe(doc_.GetRoot()), "");
}

TEST_F(DOMNavigatorTest, AFailedParseKeepsWhatItBuiltForLookups) {
  // The parse fails at <b>, which has no end tag, yet a and b stay in the tree and can be found.
  EXPECT_EQ(doc_.Parse("<xml><list><a id=\"1\"/><b></list></xml>"), -1);
  EXPECT_EQ(messages_.debug, "ERROR: Can't find a end tag for <b>.\n");
  EXPECT_EQ(Label(doc_.Select("xml/list/a")), "a#1");
  EXPECT_EQ(Label(doc_.Select("list/b")), "b");
}

// ---------------------------------------------------------------------------
// Files

TEST_F(DOMDocumentTest, LoadFileRejectsWhatItCannotReadWithoutAMessage) {
  TempFolder folder;
  // A missing file, an empty file and a folder each give -1 with no message on either sink.
  EXPECT_EQ(doc_.LoadFile(folder.File("missing.xml")), -1);
  EXPECT_EQ(doc_.LoadFile(folder.Write("empty.xml", "")), -1);
  EXPECT_EQ(doc_.LoadFile(folder.Path().string()), -1);
  EXPECT_EQ(messages_.debug, "");
  EXPECT_EQ(messages_.standard, "");
}

TEST_F(DOMDocumentTest, LoadFileStopsAtTheFirstZeroByte) {
  TempFolder folder;
  // Past the zero byte a "?>" would move the root to <b>.
  std::string path = folder.Write("zero.xml", std::string("<xml><a/></xml>\0?><b></b>", 25));
  // Only the text before the zero byte is parsed, so the root stays <xml>.
  EXPECT_EQ(doc_.LoadFile(path), 0);
  EXPECT_EQ(Describe(doc_.GetRoot()), "xml(a)");

  // Here the zero byte comes before </xml>, so the text read has no root end tag and fails with
  // the root message on the standard sink.
  path = folder.Write("cut.xml", std::string("<xml><a/>\0</xml>", 16));
  EXPECT_EQ(doc_.LoadFile(path), -1);
  EXPECT_EQ(messages_.standard, "ERROR: Root tag nomatch.\n");
}

TEST_F(DOMDocumentTest, LoadingTheSameFileTwiceGivesTheSameTree) {
  TempFolder folder;
  std::string path = folder.Write(
      "format.xml",
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<xml>root text\r\n"
      "<datalist><ipod><profile name=\"MPEG-4 320x240\" datalist=\"ipod_mp4\" format=\"mp4\"/>"
      "</ipod></datalist></xml>\r\n");
  // Load parses the file and makes the root current.
  ASSERT_EQ(doc_.Load(path), 0);
  EXPECT_EQ(doc_.GetCurrent(), &doc_.GetRoot());
  std::string once = Describe(doc_.GetRoot());
  // The root keeps its text with the CR LF pair, and the attributes appear by name: datalist,
  // format, name.
  EXPECT_EQ(once,
            "xml{root text\r\n}(datalist(ipod(profile[datalist=ipod_mp4,format=mp4,"
            "name=MPEG-4 320x240])))");

  // Sets a last match that the reload must clear.
  doc_.Select("profile");
  ASSERT_EQ(doc_.Load(path), 0);
  EXPECT_EQ(Describe(doc_.GetRoot()), once);
  EXPECT_EQ(doc_.GetCurrent(), &doc_.GetRoot());
  EXPECT_EQ(doc_.GetLastMatch(), nullptr);

  // A failed load of the file leaves the root current all the same.
  EXPECT_EQ(doc_.Load(folder.File("missing.xml")), -1);
  EXPECT_EQ(doc_.GetCurrent(), &doc_.GetRoot());
}

// ---------------------------------------------------------------------------
// Hostile input

TEST_F(DOMDocumentTest, EveryCutShortDocumentFails) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<xml>\n <a k=\"v\" j='w'>text<b/></a>\n <c >x</c>\n</xml>";
  ASSERT_EQ(doc_.Parse(xml), 0);
  // The whole text parses; every shorter prefix, from empty to one byte short, must fail.
  for (std::size_t length = 0; length < xml.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    EXPECT_EQ(doc_.Parse(xml.substr(0, length)), -1);
  }
}

TEST_F(DOMDocumentTest, DeepNestingNeitherOverflowsNorLosesElements) {
  // At this depth the parse, Select, GetDepth and Visit must all finish and account for every
  // element.
  const int kDepth = 200000;
  std::string xml = "<xml>";
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  xml += "<leaf/>";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  xml += "</xml>";

  {
    DOMNavigator doc;
    ASSERT_EQ(doc.Parse(xml), 0);
    DOMElement* leaf = doc.Select("leaf");
    ASSERT_NE(leaf, nullptr);
    // The leaf lies below the root and all kDepth a elements, at depth kDepth + 1.
    EXPECT_EQ(leaf->GetDepth(), kDepth + 1);
    int count = 0;
    auto countElement = [](DOMElement*, void* user) {
      ++*static_cast<int*>(user);
      return 0;
    };
    doc.GetRoot().Visit(countElement, &count);
    // kDepth + 2 elements: the root, every a and the leaf.
    EXPECT_EQ(count, kDepth + 2);
  }

  // Unclosed all the way down.
  DOMDocument doc;
  // Keeps "<xml>" (5 bytes) and the kDepth "<a>" tags (3 bytes each), then appends "/xml" as text,
  // so no element is closed; the message on the debug sink names the innermost open <a>.
  EXPECT_EQ(doc.Parse(xml.substr(0, 5 + 3 * kDepth) + "/xml"), -1);
  EXPECT_EQ(messages_.debug, "Error: Without a finish tag for <a>.\n");
}

}  // namespace
