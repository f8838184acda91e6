// The first strong character's direction against independent references: Python's unicodedata (through
// bidiref.py) for every character's class, and FriBidi's paragraph direction for the named texts where FriBidi
// is built with the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "types/direction.h"
#include "types/text.h"

#ifdef TAMBLO_FRIBIDI
#include <fribidi.h>
#endif

namespace tamblo {
namespace {

// A run of consecutive assigned code points of one bidi class, as bidiref.py prints it.
struct ClassRun {
  char32_t first;
  char32_t last;
  std::string bidi;
};

struct UnicodeData {
  std::string version;
  std::vector<ClassRun> runs;  // ascending

  // The character's bidi class ("L", "AL", "EN", ...), empty when it is unassigned.
  [[nodiscard]] std::string ClassOf(char32_t ch) const {
    const auto after = std::ranges::upper_bound(runs, ch, {}, &ClassRun::first);
    if (after == runs.begin() || ch > std::prev(after)->last) return {};
    return std::prev(after)->bidi;
  }

  // Rules P2-P3 on text, isolates not skipped, as FirstStrongDirection promises.
  [[nodiscard]] TextDirection FirstStrong(const Text& text) const {
    for (const char32_t ch : text) {
      const std::string bidi = ClassOf(ch);
      if (bidi == "R" || bidi == "AL") return TextDirection::RightToLeft;
      if (bidi == "L") return TextDirection::LeftToRight;
    }
    return TextDirection::LeftToRight;
  }
};

const UnicodeData& Reference() {
  static const UnicodeData data = [] {
    UnicodeData read;
    std::string out;
    if (FILE* pipe = popen("'" TAMBLO_PYTHON "' '" TAMBLO_BIDIREF "'", "r")) {
      char buffer[4096];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
      pclose(pipe);
    }
    std::istringstream lines(out);
    std::getline(lines, read.version);
    unsigned long first = 0;
    unsigned long last = 0;
    std::string bidi;
    while (lines >> std::hex >> first >> last >> bidi) {
      read.runs.push_back({static_cast<char32_t>(first), static_cast<char32_t>(last), bidi});
    }
    return read;
  }();
  return data;
}

std::string Name(TextDirection direction) {
  return direction == TextDirection::RightToLeft ? "right to left" : "left to right";
}

constexpr auto kLtr = TextDirection::LeftToRight;
constexpr auto kRtl = TextDirection::RightToLeft;

struct Row {
  const char* name;
  Text text;
  TextDirection expected;
};

const Row kRows[] = {
    {"Latin", U"What is your name?", kLtr},
    {"Hebrew", U"מה שמך?", kRtl},
    {"Arabic", U"ما اسمك؟", kRtl},
    {"Hebrew after digits and a space", U"123 שלום", kRtl},
    {"Hebrew after punctuation and quotes", U"1. «(שלום)»", kRtl},
    {"Hebrew with Latin and digits after it", U"שם המשתמש ב-Windows 11:", kRtl},
    {"Latin after Hebrew punctuation gershayim, itself R", U"\u05F4Hello", kRtl},
    {"Latin after Hebrew maqaf, itself R", U"\u05BEabc", kRtl},
    {"Latin after a Hebrew point, a mark", U"\u05B0abc", kLtr},
    {"Latin after an Arabic comma", U"\u060C abc", kLtr},
    {"Latin after Arabic-Indic digits", U"\u0661\u0662 abc", kLtr},
    {"Arabic after Arabic-Indic digits", U"\u0661\u0662 \u0645\u0627", kRtl},
    {"Latin after an Arabic mark", U"\u064Eabc", kLtr},
    {"Arabic presentation forms A", U"\uFB51\uFDF2", kRtl},
    {"Arabic presentation forms B", U"\uFEE3\uFE8E", kRtl},
    {"Hebrew presentation forms", U"\uFB2A\uFB4F", kRtl},
    {"Arabic ornate parenthesis, then Latin", U"\uFD3Eabc", kLtr},
    {"Syriac", U"ܫܠܡܐ", kRtl},
    {"Thaana", U"ދިވެހި", kRtl},
    {"NKo", U"ߒߞߏ", kRtl},
    {"Adlam, outside the BMP", U"\U0001E900\U0001E922", kRtl},
    {"Right-to-left mark before Latin", U"\u200Fabc", kRtl},
    {"Left-to-right mark before Hebrew", U"\u200E\u05E9", kLtr},
    {"Hebrew after a combining accent and an emoji", U"\u0301😀 שלום", kRtl},
    {"Latin after guillemets and a no-break space", U"\u00A0«Name»", kLtr},
    {"Greek", U"Όνομα;", kLtr},
    {"Cyrillic after a dash", U"— Имя", kLtr},
    {"CJK after a corner bracket", U"「名前」", kLtr},
    {"Devanagari", U"नाम", kLtr},
    {"Latin after full-width digits", U"\uFF11\uFF12abc", kLtr},
    {"Neutral characters only", U"123 ?! ... () 😀 \u0660", kLtr},
    {"Empty", U"", kLtr},
};

TEST(Direction, NamedTextsTakeTheirFirstStrongCharactersDirection) {
  const UnicodeData& reference = Reference();
  ASSERT_GT(reference.runs.size(), 1000u) << "bidiref.py gave no classes";
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Name(FirstStrongDirection(row.text)), Name(row.expected));
    EXPECT_EQ(Name(reference.FirstStrong(row.text)), Name(row.expected)) << "unicodedata " << reference.version;
#ifdef TAMBLO_FRIBIDI
    const std::vector<FriBidiChar> chars(row.text.begin(), row.text.end());
    std::vector<FriBidiCharType> types(chars.size());
    fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(chars.size()), types.data());
    const FriBidiParType fribidi = fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
    EXPECT_EQ(Name(fribidi == FRIBIDI_PAR_RTL ? kRtl : kLtr), Name(row.expected)) << "FriBidi";
#endif
  }
}

// Where the neutral classes are told from L (the approximation FirstStrongDirection documents); R and AL, and L,
// must be exact everywhere.
bool NeutralsExact(char32_t ch) {
  struct Block {
    char32_t first;
    char32_t last;
  };
  static constexpr Block kBlocks[] = {
      {0x0000, 0x058F},    // Basic Latin to Armenian
      {0x0590, 0x08FF},    // Hebrew to Arabic Extended-A
      {0x2000, 0x2BFF},    // General Punctuation to Miscellaneous Symbols and Arrows
      {0x2E00, 0x2E7F},    // Supplemental Punctuation
      {0x3000, 0x303F},    // CJK Symbols and Punctuation
      {0xFB1D, 0xFDFF},    // Hebrew and Arabic presentation forms
      {0xFE00, 0xFFFF},    // Variation Selectors to Specials
      {0x10800, 0x10FFF},  // the supplementary right-to-left scripts
      {0x1E800, 0x1EFFF},  // Mende Kikakui to Arabic Mathematical Alphabetic Symbols
      {0x1F000, 0x1FBFF},  // Mahjong Tiles to Symbols for Legacy Computing
  };
  return std::ranges::any_of(kBlocks, [ch](const Block& b) { return b.first <= ch && ch <= b.last; });
}

TEST(Direction, EveryCharacterIsClassedAsUnicodeDataHasIt) {
  const UnicodeData& reference = Reference();
  ASSERT_GT(reference.runs.size(), 1000u) << "bidiref.py gave no classes";
  std::vector<std::string> wrong;
  std::size_t checked = 0;
  for (const ClassRun& run : reference.runs) {
    for (char32_t ch = run.first; ch <= run.last; ++ch) {
      // The class FirstStrongDirection gives ch, told by what follows it: strong R or AL decides before "a",
      // a neutral lets the Hebrew letter after it decide, and L decides before both.
      const char* ours = "L";
      if (FirstStrongDirection(Text{ch, U'a'}) == kRtl) {
        ours = "R";
      } else if (FirstStrongDirection(Text{ch, U'\u05D0'}) == kRtl) {
        ours = "neutral";
      }
      const bool strongRtl = run.bidi == "R" || run.bidi == "AL";
      const char* expected = strongRtl ? "R" : run.bidi == "L" ? "L" : "neutral";
      ++checked;
      if (std::string(ours) == expected) continue;
      if (std::string(expected) == "neutral" && std::string(ours) == "L" && !NeutralsExact(ch)) continue;
      char line[96];
      std::snprintf(line, sizeof line, "U+%04X (%s) taken as %s", static_cast<unsigned>(ch), run.bidi.c_str(), ours);
      wrong.emplace_back(line);
    }
  }
  EXPECT_GT(checked, 100000u);
  std::string shown;
  for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) shown += wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " characters classed unlike unicodedata " << reference.version
                             << ":\n"
                             << shown;
}

}  // namespace
}  // namespace tamblo
