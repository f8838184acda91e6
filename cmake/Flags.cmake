# tamblo_flags carries the project's language level, warnings and sanitizers to every target that links it.
add_library(tamblo_flags INTERFACE)
target_compile_features(tamblo_flags INTERFACE cxx_std_20)
target_compile_options(tamblo_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>
  $<$<BOOL:${TAMBLO_WERROR}>:-Werror>)
if(TAMBLO_SANITIZE)
  target_compile_options(tamblo_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tamblo_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TAMBLO_FUZZ)
  # Coverage feedback for libFuzzer everywhere; only the fuzz targets link its driver.
  target_compile_options(tamblo_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(WIN32)
  # W APIs only; small, self-contained exes that import nothing beyond the system's own DLLs.
  target_compile_definitions(tamblo_flags INTERFACE UNICODE _UNICODE STRICT WIN32_LEAN_AND_MEAN NOMINMAX)
  target_compile_options(tamblo_flags INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(tamblo_flags INTERFACE -static -s -Wl,--gc-sections)
endif()
