// After the DLL search is limited to System32, a DLL beside the exe is no longer loaded by name.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/dll.h"

namespace tamblo::win32 {
namespace {

// Changes this test process's DLL search for good, so it looks at it before and after in one test.
TEST(LoadDllsFromSystem32, ADllBesideTheExeIsNoLongerLoadedByName) {
  HMODULE planted = LoadLibraryW(TAMBLO_TEST_PLANT);
  ASSERT_NE(planted, nullptr) << "the planted DLL is not found beside the exe to begin with";
  FreeLibrary(planted);
  ASSERT_EQ(GetModuleHandleW(TAMBLO_TEST_PLANT), nullptr);

  LoadDllsFromSystem32();
  EXPECT_EQ(LoadLibraryW(TAMBLO_TEST_PLANT), nullptr);
  // System DLLs still load by name.
  HMODULE system = LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr);
  if (system) FreeLibrary(system);
}

}  // namespace
}  // namespace tamblo::win32
