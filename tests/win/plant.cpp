// Test helper: a DLL that lies beside the Windows unit tests' exe, where a DLL search that includes the
// exe's own folder finds it by name.
extern "C" __declspec(dllexport) int TambloTestPlant() { return 1; }
