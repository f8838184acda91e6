// The text layer's glyphs against HarfBuzz's own hb-shape on the same font file and size: glyph indices, clusters,
// offsets and advances, in visual order, for scripts that need joining, reordering, conjuncts and stacked marks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/linux/text/hbshaper.h"
#include "platform/linux/text/layout.h"
#include "textref.h"

namespace tamblo::text {
namespace {

struct ShapeCase {
  const char* name;
  const char* font;
  std::u32string text;
};

// The cases are built once and shared by the first two tests. Each case pairs text that needs
// joining, reordering, conjuncts, marks or emoji sequences with one font file that covers it.
const std::vector<ShapeCase>& Cases() {
  static const std::vector<ShapeCase> cases = {
      {"Arabic question, joined and right to left", "NotoSansArabic-Regular", U"ما اسمك؟"},
      {"Arabic lam-alef ligature", "NotoSansArabic-Regular", U"لا سلام"},
      {"Hebrew words", "NotoSansHebrew-Regular", U"שלום עולם"},
      {"Hebrew with points", "NotoSansHebrew-Regular", U"שָׁלוֹם"},
      {"Devanagari conjunct", "NotoSansDevanagari-Regular", U"क्या"},
      {"Devanagari reordered vowel sign", "NotoSansDevanagari-Regular", U"कि हिन्दी"},
      {"Thai stacked marks", "NotoSansThai-Regular", U"ที่นี่ ปู่"},
      {"Latin combining marks", "NotoSans-Regular", U"e\u0301\u0323 a\u0308o\u0328\u0301"},
      {"emoji ZWJ family", "NotoColorEmoji", U"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"emoji flag", "NotoColorEmoji", U"\U0001F1EB\U0001F1F7"},
      {"emoji skin tone", "NotoColorEmoji", U"\U0001F44D\U0001F3FD"},
      {"emoji keycap", "NotoColorEmoji", U"1\uFE0F\u20E3"},
  };
  return cases;
}

// Converts pixels to hb-shape's 26.6 units, rounding to the nearest unit; for example, 9.5 px
// becomes 608.
int Units(double pixels) { return static_cast<int>(std::lround(pixels * 64)); }

// Each glyph is converted to hb-shape's units and compared field by field. The layer must give the
// same glyph ids, clusters and positions, in the same visual order, so right-to-left runs must
// already be reversed.
TEST(TextShape, GlyphsMatchHbShape) {
  for (const ShapeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Only the case's own font is given, so no other font can take a character in place of the
    // expected one.
    HbShaper shaper({ref::FontFile(c.font)}, ref::kPixelSize);
    // If the shaper did not load the font, the case stops here rather than failing later on every
    // glyph.
    ASSERT_TRUE(shaper.Loaded());
    const std::vector<ref::HbGlyph> expected = ref::HbShape(ref::FontFile(c.font), c.text);
    ASSERT_FALSE(expected.empty()) << "hb-shape gave no glyphs";
    const LineLayout line = LineLayout::Make(c.text, shaper);
    std::vector<ref::HbGlyph> got;
    for (const Glyph& glyph : line.Glyphs()) {
      got.push_back({glyph.id, glyph.cluster, Units(glyph.xOffset), Units(glyph.yOffset), Units(glyph.advance)});
    }
    EXPECT_EQ(got, expected);
  }
}

// Each glyph's x, rounded to 64ths, must equal the sum of hb-shape's integer advances before it,
// even in right-to-left text. Width must equal the final pen, so rounding cannot drift along the
// line.
TEST(TextShape, PensAdvanceLeftToRightAndAddUpToTheWidth) {
  for (const ShapeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    HbShaper shaper({ref::FontFile(c.font)}, ref::kPixelSize);
    const std::vector<ref::HbGlyph> expected = ref::HbShape(ref::FontFile(c.font), c.text);
    ASSERT_FALSE(expected.empty()) << "hb-shape gave no glyphs";
    const LineLayout line = LineLayout::Make(c.text, shaper);
    ASSERT_EQ(line.Glyphs().size(), expected.size());
    int pen = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Units(line.Glyphs()[i].x), pen) << "glyph " << i;
      pen += expected[i].advance;
    }
    EXPECT_EQ(Units(line.Width()), pen);
  }
}

// Simple text keeps today's path, one glyph per character from the character map: what hb-shape gives with
// ligatures and kerning off.
TEST(TextShape, SimpleTextTakesNominalGlyphs) {
  const std::vector<ShapeCase> cases = {
      {"a ligature and a kerning pair", "NotoSans-Regular", U"fi AV To"},
      {"accented Latin and Cyrillic, kerned", "NotoSans-Regular", U"Ça, Пароль To"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    HbShaper shaper({ref::FontFile(c.font)}, ref::kPixelSize);
    // The features -liga and -kern turn off ligatures and kerning, giving one nominal glyph per
    // character; this is what the layer must produce for simple text.
    const std::vector<ref::HbGlyph> expected = ref::HbShape(ref::FontFile(c.font), c.text, "-liga,-kern");
    // One glyph per character confirms that hb-shape ran and returned the nominal mapping.
    ASSERT_EQ(expected.size(), c.text.size()) << "hb-shape gave no glyphs";
    const LineLayout line = LineLayout::Make(c.text, shaper);
    std::vector<ref::HbGlyph> got;
    for (const Glyph& glyph : line.Glyphs()) {
      got.push_back({glyph.id, glyph.cluster, Units(glyph.xOffset), Units(glyph.yOffset), Units(glyph.advance)});
    }
    EXPECT_EQ(got, expected);
    // Shaping the same text with default features must give a different result, which shows that
    // each row contains a ligature or kerning pair that the cheap path leaves out.
    EXPECT_NE(ref::HbShape(ref::FontFile(c.font), c.text), expected) << "the row shows no shaping to skip";
  }
}

// Paragraph picks its direction from the first strong character. Digits and punctuation are
// skipped, text with no strong character is left to right, and a strong character inside an
// isolate (U+2067 to U+2069) is not counted.
TEST(TextShape, ParagraphDirectionFromTheFirstStrongCharacter) {
  struct DirectionCase {
    const char* name;
    std::u32string text;
    Direction direction;
  };
  const std::vector<DirectionCase> cases = {
      {"Arabic", U"ما اسمك؟", Direction::RightToLeft},
      {"Hebrew after digits and punctuation", U"12, (שלום) abc", Direction::RightToLeft},
      {"Latin before Hebrew", U"abc שלום", Direction::LeftToRight},
      {"no strong character", U"123 !?", Direction::LeftToRight},
      {"Hebrew inside an isolate does not count", U"\u2067שלום\u2069 abc", Direction::LeftToRight},
      {"plain Latin", U"Your name?", Direction::LeftToRight},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Paragraph(c.text).BaseDirection(), c.direction);
  }
}

// The rows draw the line for IsSimple. Latin, Cyrillic, Greek and CJK pass, while combining marks,
// Hebrew, Arabic, Devanagari, Thai, emoji and a right-to-left mark each send the text to the
// shaping path.
TEST(TextShape, OnlyTextThatNeedsNoShapingTakesTheCheapPath) {
  struct SimpleCase {
    const char* name;
    std::u32string text;
    bool simple;
  };
  const std::vector<SimpleCase> cases = {
      {"ASCII", U"Password for root?", true},
      {"Latin-1 and Latin Extended", U"Ça coûte 5 €, señor", true},
      {"Cyrillic and Greek", U"Пароль, κωδικός", true},
      {"CJK", U"パスワード：密码", true},
      {"a combining acute", U"e\u0301", false},
      {"Hebrew", U"a ש", false},
      {"Arabic", U"ما", false},
      {"Devanagari", U"क", false},
      {"Thai", U"ท", false},
      {"emoji", U"ok \U0001F44D", false},
      {"a right-to-left mark", U"a\u200Fb", false},
  };
  for (const SimpleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSimple(c.text), c.simple);
  }
}

}  // namespace
}  // namespace tamblo::text
