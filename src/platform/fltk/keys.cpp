// Key events held for the screen reader: while the plugin asks for it, FLTK hands every key event of Tamblo's windows
// here before any widget sees it; the event waits until the screen reader has let it through, and is then handled
// exactly as if it had just arrived, or dropped when the screen reader consumed it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

#include <deque>
#include <string>

#include "platform/a11y/switch.h"
#include "platform/fltk/a11y.h"
#include "types/text.h"

namespace tamblo::fltk {

namespace {

// What FLTK and Tamblo read of a key event while handling it.
struct HeldKey {
  int event;
  Fl_Window* window;
  XEvent xevent;
  unsigned long time;
  int keysym;
  int originalKeysym;
  int state;
  std::string text;
};

struct Held {
  std::deque<HeldKey> keys;
  bool replaying = false;
};

Held& TheHeld() {
  static Held held;
  return held;
}

// The key's text when it types printable text, else the keysym's name, as toolkits describe keys to screen readers.
TamA11yKey Describe(const XKeyEvent& xkey, std::string& text) {
  KeySym keysym = NoSymbol;
  unsigned int consumed = 0;
  XkbLookupKeySym(xkey.display, static_cast<KeyCode>(xkey.keycode), xkey.state, &consumed, &keysym);
  const char* typed = Fl::event_text();
  const bool printable = typed != nullptr && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7F;
  if (printable) {
    text = typed;
  } else {
    const char* name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
    text = name == nullptr ? "" : name;
  }
  return TamA11yKey{.pressed = xkey.type == KeyPress ? 1 : 0,
                    .keysym = static_cast<unsigned>(keysym),
                    .keycode = xkey.keycode,
                    .modifiers = xkey.state,
                    .time = static_cast<unsigned>(xkey.time),
                    .text = text.c_str(),
                    .isText = printable ? 1 : 0};
}

int Dispatch(int event, Fl_Window* window) {
  Held& held = TheHeld();
  const bool key = (event == FL_KEYDOWN || event == FL_KEYUP) && fl_xevent != nullptr &&
                   (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease);
  if (!key || held.replaying) return Fl::handle_(event, window);
  HeldKey saved{event,        window,         *fl_xevent, fl_event_time, Fl::e_keysym, Fl::e_original_keysym,
                Fl::e_state, std::string(Fl::event_text() == nullptr ? "" : Fl::event_text())};
  std::string description;
  const TamA11yKey offered = Describe(fl_xevent->xkey, description);
  const bool kept = a11y::OfferKey(offered);
  Wipe(description);
  if (!kept) {
    Wipe(saved.text);
    return Fl::handle_(event, window);
  }
  held.keys.push_back(std::move(saved));
  return 1;
}

void Replay(HeldKey& key) {
  Held& held = TheHeld();
  // FLTK's widgets and Tamblo's start-up notification read the event through these, as for a live one.
  const XEvent* liveEvent = fl_xevent;
  const unsigned long liveTime = fl_event_time;
  fl_xevent = &key.xevent;
  fl_event_time = key.time;
  Fl::e_keysym = key.keysym;
  Fl::e_original_keysym = key.originalKeysym;
  Fl::e_state = key.state;
  Fl::e_text = key.text.data();
  Fl::e_length = static_cast<int>(key.text.size());
  held.replaying = true;
  Fl::handle_(key.event, key.window);
  held.replaying = false;
  fl_xevent = liveEvent;
  fl_event_time = liveTime;
}

}  // namespace

void HoldKeys() { Fl::event_dispatch(Dispatch); }

void KeyDecided(bool consumed) {
  Held& held = TheHeld();
  if (held.keys.empty()) return;
  HeldKey key = std::move(held.keys.front());
  held.keys.pop_front();
  if (!consumed) Replay(key);
  Wipe(key.text);
}

}  // namespace tamblo::fltk
