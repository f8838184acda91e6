// freedesktop.org start-up notification on X: ending the launch that started Tamblo, and handing the program
// Tamblo starts a launch ID of its own.
#pragma once

#include <string>

namespace tamblo::fltk {

// Puts the launch's ID (DESKTOP_STARTUP_ID) on the first window shown, with the time it carries as the
// window's user time, and takes the ID out of the environment; call before the window manager sees the window.
// Later calls, and a Tamblo started without an ID, change nothing.
void MarkFirstWindow(unsigned long xid);

// Tells the launcher that Tamblo's first window is up: the "remove" message for the launch's ID, once.
void EndLaunch();

// The DESKTOP_STARTUP_ID=... environment entry for a program started by the event being handled: a new ID
// carrying that key press's or click's time; empty when the event is neither.
std::string StartupEntryForProgram();

}  // namespace tamblo::fltk
