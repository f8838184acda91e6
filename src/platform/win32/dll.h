// Where the process looks for the DLLs that it, and the system's DLLs on its behalf, load by name.
#pragma once

namespace tamblo::win32 {

// From here on, DLLs named without a path load from System32 only, never from the exe's own folder or the
// current directory, where anyone could have put a DLL of the same name. Windows before 8 without update
// KB2533623 lacks that choice; there only the current directory leaves the search.
void LoadDllsFromSystem32();

}  // namespace tamblo::win32
