#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <array>

#include "platform/fltk/frontend.h"
#include "platform/design/icon.h"

namespace tamblo::fltk {

namespace {

template <std::size_t Size>
struct RgbaPicture {
  std::array<unsigned char, Size * Size * 4> pixels{};

  explicit RgbaPicture(const char* const (&rows)[Size]) {
    std::size_t i = 0;
    for (const char* row : rows) {
      for (std::size_t x = 0; x < Size; ++x) {
        const int index = icon::PaletteIndex(row[x]);
        if (index >= 0) {
          const icon::Rgb& rgb = icon::kPalette[static_cast<std::size_t>(index)];
          pixels[i] = rgb.red;
          pixels[i + 1] = rgb.green;
          pixels[i + 2] = rgb.blue;
          pixels[i + 3] = 0xFF;
        }
        i += 4;
      }
    }
  }
};

}  // namespace

void SetProgramIcon() {
  static const RgbaPicture<icon::kSize32> large(icon::kIcon32);
  static const RgbaPicture<icon::kSize16> small(icon::kIcon16);
  static const Fl_RGB_Image largeImage(large.pixels.data(), icon::kSize32, icon::kSize32, 4);
  static const Fl_RGB_Image smallImage(small.pixels.data(), icon::kSize16, icon::kSize16, 4);
  const Fl_RGB_Image* images[] = {&largeImage, &smallImage};
  Fl_Window::default_icons(images, 2);
}

}  // namespace tamblo::fltk
