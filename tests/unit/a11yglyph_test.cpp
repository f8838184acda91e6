// What the screen reader is told of each character's box in the Wayland widgets, through the host table on a fake
// driver at scale 1, on the named Noto fonts the private fontconfig knows (the widgets' "sans" is Noto Sans, and
// Hebrew falls back to Noto Sans Hebrew). Visual orders are worked out by hand from the bidi rules; each box's width
// is compared with hb-shape's advance for its glyph on the same font file at the widgets' size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "platform/design/layout.h"
#include "platform/linux/widgets/a11y.h"
#include "platform/linux/widgets/widgets.h"
#include "textref.h"

namespace tamblo::widgets {
namespace {

// The answer box's and the prompt's fonts are both 9.75 points: 13 pixels at 96 dots per inch.
constexpr int kPixels = layout::PointsToPixels(9.75, 96);

const TamA11yHost*& StartedHost() {
  static const TamA11yHost* host = nullptr;
  return host;
}

bool FakeRedraw(WindowId /*window*/) { return true; }
double FakeScale(WindowId /*window*/) { return 1; }
bool NotLost() { return false; }
void HostStart(void* /*data*/, const TamA11yHost* a11y) { StartedHost() = a11y; }
void HostChanged(void* /*data*/) {}
int HostAccepts(void* /*data*/, const char* /*utf8*/, std::size_t /*bytes*/) { return 1; }

const TamWinHost kHost{kTamWinAbi, nullptr, nullptr, nullptr, HostAccepts, HostStart, HostChanged, nullptr, nullptr};

// One run of a text and the font file that draws it.
struct FontRun {
  std::size_t begin;
  std::size_t end;
  const char* font;
};

struct GlyphCase {
  const char* name;
  int control;  // kTamPrompt or kTamAnswr
  Text text;
  bool masked;
  std::vector<std::size_t> visual;  // the offsets left to right on screen, all on one line
  std::vector<FontRun> runs;        // where hb-shape's advances come from; characters in none are not measured
};

class A11yGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver& d = TheDriver();
    d = Driver{};
    d.name = "Fake";
    d.version = "0";
    d.redraw = FakeRedraw;
    d.scaleOf = FakeScale;
    d.lost = NotLost;
    Widgets& c = TheWidgets();
    c.host = &kHost;
    c.prompt = FromUtf8("Name");
    c.answr.SetText({});
    c.answr.SetMasked(false);
    c.preedit.clear();
    c.answrScroll = 0;
    c.shown[0] = true;
    c.shown[1] = false;
    c.failureUp = false;
    StartAccessibility();
    ASSERT_NE(StartedHost(), nullptr);
  }

  static void Show(const GlyphCase& row) {
    Widgets& c = TheWidgets();
    if (row.control == kTamPrompt) {
      c.prompt = row.text;
    } else {
      c.answr.SetMasked(row.masked);
      c.answr.SetText(row.text);
    }
  }

  static TamA11yRect Box(int control, std::size_t offset) {
    const TamA11yHost& host = *StartedHost();
    TamA11yRect box{-1, -1, -1, -1};
    EXPECT_NE(host.characterBox(host.data, control, static_cast<int>(offset), &box), 0) << "offset " << offset;
    return box;
  }
};

// Each character's advance in pixels from hb-shape, by offset in the whole text.
std::map<std::size_t, double> Advances(const Text& text, const std::vector<FontRun>& runs) {
  std::map<std::size_t, double> advances;
  for (const FontRun& run : runs) {
    const std::u32string part = text.substr(run.begin, run.end - run.begin);
    const auto glyphs = text::ref::HbShape(text::ref::FontFile(run.font), part, "", kPixels);
    EXPECT_EQ(glyphs.size(), part.size()) << run.font << ": one glyph a character";
    for (const text::ref::HbGlyph& g : glyphs) advances[run.begin + g.cluster] += g.advance / 64.0;
  }
  return advances;
}

TEST_F(A11yGlyphTest, BoxesFollowTheVisualOrderWithTheGlyphsAdvances) {
  // "abc אבג" reads left to right and shows as "abc גבא"; "שלום abc" reads right to left and shows as "abc םולש",
  // the space between taking the paragraph's direction.
  const std::vector<GlyphCase> cases = {
      {"answer, Hebrew after Latin",
       kTamAnswr,
       U"abc אבג",
       false,
       {0, 1, 2, 3, 6, 5, 4},
       {{0, 3, "NotoSans-Regular"}, {4, 7, "NotoSansHebrew-Regular"}}},
      {"answer, Latin after Hebrew",
       kTamAnswr,
       U"שלום abc",
       false,
       {5, 6, 7, 4, 3, 2, 1, 0},
       {{0, 4, "NotoSansHebrew-Regular"}, {5, 8, "NotoSans-Regular"}}},
      {"prompt, Hebrew after Latin",
       kTamPrompt,
       U"abc אבג",
       false,
       {0, 1, 2, 3, 6, 5, 4},
       {{0, 3, "NotoSans-Regular"}, {4, 7, "NotoSansHebrew-Regular"}}},
      {"prompt, Latin after Hebrew",
       kTamPrompt,
       U"שלום abc",
       false,
       {5, 6, 7, 4, 3, 2, 1, 0},
       {{0, 4, "NotoSansHebrew-Regular"}, {5, 8, "NotoSans-Regular"}}},
  };
  for (const GlyphCase& row : cases) {
    SCOPED_TRACE(row.name);
    Show(row);
    const std::map<std::size_t, double> advances = Advances(row.text, row.runs);
    for (std::size_t k = 0; k < row.visual.size(); ++k) {
      const std::size_t offset = row.visual[k];
      SCOPED_TRACE("offset " + std::to_string(offset));
      const TamA11yRect box = Box(row.control, offset);
      if (k + 1 < row.visual.size()) {
        const TamA11yRect next = Box(row.control, row.visual[k + 1]);
        EXPECT_EQ(next.x, box.x + box.width) << "the next character on screen starts where this one ends";
        EXPECT_EQ(next.y, box.y);
      }
      // fcft's advances are whole pixels, hb-shape's are not.
      if (const auto found = advances.find(offset); found != advances.end()) {
        EXPECT_NEAR(box.width, found->second, 1.0);
      }
    }
  }
}

TEST_F(A11yGlyphTest, OffsetsAtPointsRoundTrip) {
  const std::vector<GlyphCase> cases = {
      {"answer, mixed", kTamAnswr, U"abc אבג", false, {}, {}},
      {"answer, masked", kTamAnswr, U"שלום abc", true, {}, {}},
      {"prompt, right to left", kTamPrompt, U"שלום abc", false, {}, {}},
      {"prompt on two lines", kTamPrompt, U"abc\nאבג", false, {}, {}},
  };
  const TamA11yHost& host = *StartedHost();
  for (const GlyphCase& row : cases) {
    SCOPED_TRACE(row.name);
    Show(row);
    for (std::size_t offset = 0; offset < row.text.size(); ++offset) {
      if (row.text[offset] == U'\n') continue;
      SCOPED_TRACE("offset " + std::to_string(offset));
      const TamA11yRect box = Box(row.control, offset);
      ASSERT_GT(box.width, 0);
      EXPECT_EQ(host.offsetAtPoint(host.data, row.control, box.x + box.width / 2, box.y + box.height / 2),
                static_cast<int>(offset));
    }
  }
}

TEST_F(A11yGlyphTest, AWrappedPromptsCharactersLieOnTheirLines) {
  const GlyphCase row{"two lines", kTamPrompt, U"abc\nאבג", false, {}, {}};
  Show(row);
  const TamA11yRect first = Box(kTamPrompt, 0);
  for (const std::size_t offset : {std::size_t{4}, std::size_t{5}, std::size_t{6}}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    const TamA11yRect box = Box(kTamPrompt, offset);
    EXPECT_EQ(box.y, first.y + first.height);
  }
  // The second line reads right to left: א rightmost.
  EXPECT_GT(Box(kTamPrompt, 4).x, Box(kTamPrompt, 5).x);
  EXPECT_GT(Box(kTamPrompt, 5).x, Box(kTamPrompt, 6).x);
}

TEST_F(A11yGlyphTest, AMaskedAnswersBoxesAreTheStarsWhateverTheCharacters) {
  const double star = Advances(U"*", {{0, 1, "NotoSans-Regular"}}).at(0);
  const std::vector<GlyphCase> cases = {
      {"Latin", kTamAnswr, U"abcd", true, {}, {}},
      {"Hebrew", kTamAnswr, U"אבגד", true, {}, {}},
      {"wide and narrow", kTamAnswr, U"WiWi", true, {}, {}},
  };
  std::vector<TamA11yRect> first;
  for (const GlyphCase& row : cases) {
    SCOPED_TRACE(row.name);
    Show(row);
    for (std::size_t offset = 0; offset < row.text.size(); ++offset) {
      SCOPED_TRACE("offset " + std::to_string(offset));
      const TamA11yRect box = Box(kTamAnswr, offset);
      EXPECT_NEAR(box.width, star, 1.0);
      if (offset > 0) {
        EXPECT_GT(box.x, Box(kTamAnswr, offset - 1).x) << "stars run left to right";
      }
      if (first.size() < row.text.size()) {
        first.push_back(box);
      } else {
        EXPECT_EQ(box.x, first[offset].x);
        EXPECT_EQ(box.width, first[offset].width);
      }
    }
  }
}

TEST_F(A11yGlyphTest, NoBoxPastTheText) {
  const GlyphCase row{"answer", kTamAnswr, U"abc", false, {}, {}};
  Show(row);
  const TamA11yHost& host = *StartedHost();
  TamA11yRect box{};
  EXPECT_EQ(host.characterBox(host.data, kTamAnswr, 3, &box), 0);
  EXPECT_EQ(host.characterBox(host.data, kTamAnswr, -1, &box), 0);
  EXPECT_EQ(host.offsetAtPoint(host.data, kTamAnswr, -100, -100), -1);
}

}  // namespace
}  // namespace tamblo::widgets
