#include <FL/Fl.H>

#include <algorithm>
#include <array>

#include "platform/fltk/frontend.h"

namespace tamblo::fltk {

namespace {

using OptionValues = std::array<unsigned char, Fl::OPTION_LAST>;

// FLTK 1.3 reads its options from preference files the first time it needs one and writes those files back,
// under /etc/fltk and ~/.fltk; Tamblo reads and writes no files. FLTK keeps the options in private members
// with no setter that skips the files; naming them in an explicit instantiation is the one way the
// language allows to reach them.
template <unsigned char (*Options)[Fl::OPTION_LAST], unsigned char* OptionsRead>
struct OptionStore {
  friend void StoreOptions(const OptionValues& values) {
    std::copy(values.begin(), values.end(), *Options);
    *OptionsRead = 1;
  }
};

void StoreOptions(const OptionValues& values);

template struct OptionStore<&Fl::options_, &Fl::options_read_>;

}  // namespace

void SetOptions() {
  OptionValues values{};
  values[Fl::OPTION_ARROW_FOCUS] = 0;    // arrow keys move the caret, not the focus
  values[Fl::OPTION_VISIBLE_FOCUS] = 1;  // the focused control shows its focus frame
  values[Fl::OPTION_DND_TEXT] = 0;       // dragging would move the shown stars, not the real text
  values[Fl::OPTION_SHOW_TOOLTIPS] = 0;
  StoreOptions(values);
}

}  // namespace tamblo::fltk
