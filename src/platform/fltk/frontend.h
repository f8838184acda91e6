// What the FLTK front end's files share: the display Tamblo opened, its resolution and the window-manager hints.
#pragma once

class Fl_Window;

namespace tamblo::fltk {

// Opens the X display for FLTK without handing it argv; false when there is none.
bool OpenDisplay();

// True once OpenDisplay has succeeded.
bool HaveDisplay();

// The display's resolution in dots per inch: Xft.dpi from the X resources, 96 without it.
int Dpi();

// A length given in pixels at 96 dots per inch, at the display's resolution.
int Scale(int pixelsAt96);

// Keeps the answer out of core files and debuggers, and makes SIGINT and SIGTERM end Tamblo with 128 + the
// signal's number, so a caller can tell that nothing was started.
void GuardProcess();

// Holds SIGINT and SIGTERM back (true) while a program is being started, so Tamblo does not end between starting
// it and reporting the start; false lets them through again.
void HoldEndSignals(bool hold);

// Keeps the command line for CommandTail.
void KeepCommandLine(int argc, char** argv);

// Sets FLTK's options in memory, so that FLTK never reads or writes its preference files.
void SetOptions();

// Makes every window carry Tamblo's own icon.
void SetProgramIcon();

// Opens the X input method for a shown window, the first time only; until then there is none, so that reading
// the locale's Compose table does not hold back the first window.
void AllowInputMethod(Fl_Window& window);

// Draws a window that has just been mapped as soon as the server exposes it, waiting a bounded time for that and
// handling no other event meanwhile.
void DrawFirstFrame(Fl_Window& window);

// Shows a top-level window asking the window manager for a title bar and border only, no resizing, and the
// close command kept; without a window manager the window takes the keyboard focus itself. The window is drawn
// and the input method open before it returns.
void ShowDialog(Fl_Window& window);

}  // namespace tamblo::fltk
