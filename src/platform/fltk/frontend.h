// What the FLTK front end's files share: the display Tamblo opened, its resolution, the process guard and the
// steps that show a window.
#pragma once

class Fl_Window;

namespace tamblo::fltk {

// Opens the X display for FLTK without handing it argv; false when there is none.
bool OpenDisplay();

// Runs step(context) while the display is usable; false, with the display given up, when the X connection broke
// before or during the step. Xlib ends a program whose connection breaks unless the break leaves through a guard
// like this one, which jumps back here past whatever the step was doing; guards may nest.
bool WhileConnected(void (*step)(void*), void* context);

template <typename Step>
bool WhileConnected(Step step) {
  return WhileConnected([](void* context) { (*static_cast<Step*>(context))(); }, &step);
}

// The display's resolution in dots per inch: Xft.dpi from the X resources, 96 without it.
int Dpi();

// A length given in pixels at 96 dots per inch, at the display's resolution.
int Scale(int pixelsAt96);

// Sets FLTK's options in memory, so that FLTK never reads or writes its preference files.
void SetOptions();

// Makes every window carry Tamblo's own icon.
void SetProgramIcon();

// Maps a top-level window asking the window manager for a title bar and border only, no resizing, the close
// command kept and the outer frame at the window's position; without a window manager the window takes the
// keyboard focus itself. The first window mapped carries the ID of the launch that started Tamblo.
void MapWithDialogHints(Fl_Window& window);

// Shows a top-level dialog window: mapped with the dialog hints, its first frame drawn, the launch that started
// Tamblo ended, and the X input method opened only after that.
void ShowDialog(Fl_Window& window);

}  // namespace tamblo::fltk
