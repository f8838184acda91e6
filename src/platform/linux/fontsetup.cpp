// Why a start-up thread: fontconfig reading its configuration and font caches (FcInit) took most of the time between
// the window's map and its first drawn text, and it needs nothing from the window system. So it runs on a thread of
// its own while the main thread loads the window plugin, which connects and builds the window; the plugin's own font
// thread joins it before it opens the first font, and the main thread calls no font function meanwhile, so no library
// is used from two threads at once. What it buys is in bench/run's "exec → prompt drawn".
#include "platform/linux/fontsetup.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include "platform/quietthread.h"

namespace tamblo::fonts {

namespace {

pthread_t gThread{};
bool gRunning = false;

void* SetUpFonts(void* /*unused*/) {
  FcInit();
  // fontconfig finishes setting up its rules and language tables at the first match; one throwaway match here
  // keeps that off the main thread's first.
  FcPattern* sans = FcNameParse(reinterpret_cast<const FcChar8*>("sans"));
  if (sans == nullptr) return nullptr;
  FcConfigSubstitute(nullptr, sans, FcMatchPattern);
  FcDefaultSubstitute(sans);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, sans, &result);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(sans);
  return nullptr;
}

}  // namespace

void StartFontSetup() {
  if (gRunning) return;
  gRunning = platform::StartQuietThread(gThread, SetUpFonts);
}

void AwaitFontSetup() {
  if (!gRunning) return;
  gRunning = false;
  pthread_join(gThread, nullptr);
}

}  // namespace tamblo::fonts
