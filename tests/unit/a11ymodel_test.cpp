// What a screen reader sees of Tamblo's windows, without a bus: roles, states, the spans it reads text by, and the
// events that tell it what changed, in the order it needs them.
#include "platform/a11y/atspi/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo::a11y {
namespace {

View QueryWindow() {
  View view;
  view.texts[kTamPrompt] = U"Code?";
  view.texts[kTamOKbut] = U"&OK";
  view.title = U"Tamblo v1.1";
  view.queryShown = true;
  view.focus = kTamAnswr;
  return view;
}

bool Has(Node node, const View& view, State state) { return (StatesOf(node, view) >> state & 1U) != 0; }

// The events as "Kind:Member:minor:detail1 node" lines, which read as a screen reader's log.
std::vector<std::string> Log(const std::vector<Event>& events) {
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const Event& event : events) {
    lines.push_back(event.kind + ":" + event.member + ":" + event.minor + ":" + std::to_string(event.detail1) + " " +
                    PathNameOf(event.node));
  }
  return lines;
}

std::size_t IndexOf(const std::vector<std::string>& log, const std::string& line) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == line) return i;
  }
  ADD_FAILURE() << "no " << line;
  return log.size();
}

TEST(A11yModel, TheWindowsReadAsADialogAndAnAlert) {
  View view = QueryWindow();
  view.texts[kTamFailText] = U"Invalid program parm, see documentation";
  view.texts[kTamFailOK] = U"&OK";
  view.failureShown = true;
  const struct {
    Node node;
    const char* role;
    std::u32string name;
  } rows[] = {
      {Node::Frame, "dialog", U"Tamblo v1.1"},
      {Node::Answr, "password text", U"Code?"},
      {Node::OKbut, "push button", U"OK"},
      {Node::Alert, "alert", U"Tamblo Input Error"},
      {Node::AlertText, "label", U"Invalid program parm, see documentation"},
      {Node::AlertOK, "push button", U"OK"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(PathNameOf(row.node));
    EXPECT_STREQ(RoleNameOf(row.node, view), row.role);
    EXPECT_EQ(NameOf(row.node, view), row.name);
  }
  EXPECT_EQ(ChildrenOf(Node::Root, view), (std::vector<Node>{Node::Frame, Node::Alert}));
  view.queryShown = false;
  EXPECT_EQ(ChildrenOf(Node::Root, view), (std::vector<Node>{Node::Alert}));
  EXPECT_TRUE(Has(Node::Alert, view, kModal));
  EXPECT_TRUE(Has(Node::AlertOK, view, kIsDefault));
}

TEST(A11yModel, TheBoxIsInvalidOnlyWhileTheAnswerWouldStillBeRefused) {
  View refused = QueryWindow();
  refused.texts[kTamEMsg] = U"---> Invalid entry";
  View typedEnough = refused;
  typedEnough.texts[kTamAnswr] = U"****";
  typedEnough.caret = 4;
  typedEnough.valid = true;
  EXPECT_TRUE(Has(Node::Answr, refused, kInvalidEntry));
  EXPECT_FALSE(Has(Node::Answr, typedEnough, kInvalidEntry));
  EXPECT_FALSE(Has(Node::Answr, QueryWindow(), kInvalidEntry));
  const std::vector<std::string> log = Log(ChangesBetween(refused, typedEnough));
  IndexOf(log, "Object:StateChanged:invalid-entry:0 answr");
}

TEST(A11yModel, FocusLeavesBeforeItArrivesAndTheWindowIsActiveAroundIt) {
  View inBox = QueryWindow();
  View onButton = inBox;
  onButton.focus = kTamOKbut;
  std::vector<std::string> log = Log(ChangesBetween(inBox, onButton));
  EXPECT_LT(IndexOf(log, "Object:StateChanged:focused:0 answr"), IndexOf(log, "Object:StateChanged:focused:1 okbut"));
  EXPECT_LT(IndexOf(log, "Object:StateChanged:focused:1 okbut"), IndexOf(log, "Focus:Focus::0 okbut"));

  View away = inBox;
  away.focus = -1;
  log = Log(ChangesBetween(inBox, away));
  EXPECT_LT(IndexOf(log, "Object:StateChanged:focused:0 answr"), IndexOf(log, "Window:Deactivate::0 frame"));
  EXPECT_LT(IndexOf(log, "Object:StateChanged:active:0 frame"), IndexOf(log, "Window:Deactivate::0 frame"));
  log = Log(ChangesBetween(away, inBox));
  EXPECT_LT(IndexOf(log, "Window:Activate::0 frame"), IndexOf(log, "Object:StateChanged:focused:1 answr"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Window:Deactivate::0 frame"), 0);

  // The failure box after OK: the query window goes, the alert comes and takes the focus.
  View failed = away;
  failed.queryShown = false;
  failed.failureShown = true;
  failed.texts[kTamFailText] = U"Invalid program parm, see documentation";
  failed.focus = kTamFailOK;
  log = Log(ChangesBetween(inBox, failed));
  EXPECT_LT(IndexOf(log, "Object:ChildrenChanged:remove:0 root"), IndexOf(log, "Object:ChildrenChanged:add:0 root"));
  EXPECT_LT(IndexOf(log, "Window:Create::0 alert"), IndexOf(log, "Window:Activate::0 alert"));
  EXPECT_LT(IndexOf(log, "Window:Activate::0 alert"), IndexOf(log, "Focus:Focus::0 alertok"));
}

TEST(A11yModel, ChangedTextIsOneRemovalAndOneInsertion) {
  View before = QueryWindow();
  before.texts[kTamAnswr] = U"hello world";
  View after = before;
  after.texts[kTamAnswr] = U"help world";
  std::vector<Event> events = ChangesBetween(before, after);
  std::vector<std::string> changes;
  for (const Event& event : events) {
    if (event.member == "TextChanged") {
      changes.push_back(event.minor + "@" + std::to_string(event.detail1) + "+" + std::to_string(event.detail2) + "=" +
                        event.text);
    }
  }
  EXPECT_EQ(changes, (std::vector<std::string>{"delete@3+2=lo", "insert@3+1=p"}));
  WipeEvents(events);
  for (const Event& event : events) EXPECT_EQ(event.text.find_first_not_of('\0'), std::string::npos);
}

TEST(A11yModel, ArrivalAnnouncesTheWindowThenItsFocus) {
  const std::vector<std::string> log = Log(Arrival(QueryWindow()));
  EXPECT_LT(IndexOf(log, "Object:ChildrenChanged:add:0 root"), IndexOf(log, "Window:Create::0 frame"));
  EXPECT_LT(IndexOf(log, "Window:Create::0 frame"), IndexOf(log, "Window:Activate::0 frame"));
  EXPECT_LT(IndexOf(log, "Window:Activate::0 frame"), IndexOf(log, "Focus:Focus::0 answr"));
}

struct SpanCase {
  const char* name;
  std::int32_t offset;
  Unit unit;
  Span at;
  Span before;
  Span after;
};

TEST(A11yModel, SpansAroundAnOffset) {
  const Text text = U"ab  cd ef";
  const std::vector<SpanCase> cases = {
      {"a character inside", 4, Unit::Char, {4, 5}, {3, 4}, {5, 6}},
      {"the first character", 0, Unit::Char, {0, 1}, {0, 0}, {1, 2}},
      {"the caret at the end", 9, Unit::Char, {9, 9}, {8, 9}, {9, 9}},
      {"a word with its spaces", 1, Unit::Word, {0, 4}, {0, 0}, {4, 7}},
      {"the caret after the last word", 9, Unit::Word, {9, 9}, {7, 9}, {9, 9}},
      {"inside the last word", 8, Unit::Word, {7, 9}, {4, 7}, {9, 9}},
      {"the line", 3, Unit::Line, {0, 9}, {0, 0}, {9, 9}},
  };
  auto same = [](Span a, Span b) { return a.start == b.start && a.end == b.end; };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same(SpanAt(text, c.offset, c.unit), c.at));
    EXPECT_TRUE(same(SpanBefore(text, c.offset, c.unit), c.before));
    EXPECT_TRUE(same(SpanAfter(text, c.offset, c.unit), c.after));
  }
}

TEST(A11yModel, EveryInterfaceANodeServesIsInTheTable) {
  for (const Node node : kNodes) {
    SCOPED_TRACE(PathNameOf(node));
    EXPECT_TRUE(Serves(node, Interface::Accessible));
    for (const Interface interface : InterfacesOf(node)) {
      const InterfaceInfo& info = Interfaces()[static_cast<std::size_t>(interface)];
      EXPECT_EQ(info.id, interface);
      EXPECT_EQ(FindInterface(info.name), &info);
    }
    Node back = Node::Root;
    ASSERT_TRUE(FromPathName(PathNameOf(node), back));
    EXPECT_EQ(back, node);
  }
  EXPECT_FALSE(Serves(Node::Prompt, Interface::EditableText));
  EXPECT_TRUE(Serves(Node::AlertOK, Interface::Action));
}

}  // namespace
}  // namespace tamblo::a11y
