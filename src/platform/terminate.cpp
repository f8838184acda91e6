// How a binary with the C++ runtime linked in ends on a C++ error it cannot recover from (out of memory, a
// string grown past its maximum): at once, through abort. Tamblo throws nothing itself. The library's own
// versions print a message to a console, which a Windows GUI exe does not have, and with the exception
// machinery and the demangler they pull in they would make up most of that exe. On Linux they would also
// bring in the library's old string ABI and std::random_device, which calls arc4random, so the binary would
// need C library 2.36, newer than Ubuntu 22.04's 2.35.
#include <cstdlib>

// Every function of the library's functexcept.o is here: a build that calls one more of them (an
// unoptimised one calls __throw_logic_error) would otherwise link that object too, and clash with these.
// The names are the library's own, reserved to it: these definitions replace its.
// NOLINTBEGIN(bugprone-reserved-identifier)
namespace std {

[[noreturn]] void __throw_bad_exception() { std::abort(); }
[[noreturn]] void __throw_bad_alloc() { std::abort(); }
[[noreturn]] void __throw_bad_array_new_length() { std::abort(); }
[[noreturn]] void __throw_bad_cast() { std::abort(); }
[[noreturn]] void __throw_bad_typeid() { std::abort(); }
[[noreturn]] void __throw_logic_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_domain_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_invalid_argument(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_length_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_out_of_range(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char* /*format*/, ...) { std::abort(); }
[[noreturn]] void __throw_runtime_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_range_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_overflow_error(const char* /*what*/) { std::abort(); }
[[noreturn]] void __throw_underflow_error(const char* /*what*/) { std::abort(); }

}  // namespace std

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
// NOLINTEND(bugprone-reserved-identifier)
