# FLTK 1.3 for the Linux front end, as the interface target tamblo_fltk (headers and libraries). Debian's
# FLTK CMake package insists on fluid, which Tamblo does not need, so the library and headers are found
# directly.
#
# FLTK is linked statically by default: its runtime package is libfltk1.3 on Debian 12 and Ubuntu 22.04 but
# libfltk1.3t64 on Debian 13 and Ubuntu 24.04, so a package depending on it installs on only half of them,
# while the X and font packages FLTK needs keep their names everywhere.
option(TAMBLO_FLTK_STATIC "Link FLTK's static library (libfltk.a) into the binary" ON)

find_path(TAMBLO_FLTK_INCLUDE FL/Fl.H REQUIRED)
find_package(X11 REQUIRED)
add_library(tamblo_fltk INTERFACE)
target_include_directories(tamblo_fltk SYSTEM INTERFACE ${TAMBLO_FLTK_INCLUDE})

if(NOT TAMBLO_FLTK_STATIC)
  find_library(TAMBLO_FLTK_SHARED fltk REQUIRED)
  target_link_libraries(tamblo_fltk INTERFACE ${TAMBLO_FLTK_SHARED} X11::X11 ${CMAKE_DL_LIBS})
  return()
endif()

find_library(TAMBLO_FLTK_ARCHIVE NAMES libfltk.a REQUIRED)
# What libfltk.a calls, as `fltk-config --ldstaticflags` lists it; the archive names none of it itself.
find_package(Fontconfig REQUIRED)
find_package(Threads REQUIRED)
foreach(x11_lib Xft Xrender Xcursor Xfixes Xinerama Xext)
  if(NOT X11_${x11_lib}_FOUND)
    string(TOLOWER "lib${x11_lib}-dev" dev_package)
    message(FATAL_ERROR "Linking FLTK statically needs lib${x11_lib} and its headers (Debian: ${dev_package})")
  endif()
endforeach()
target_link_libraries(tamblo_fltk INTERFACE
  ${TAMBLO_FLTK_ARCHIVE}
  X11::Xft X11::Xrender X11::Xcursor X11::Xfixes X11::Xinerama X11::Xext Fontconfig::Fontconfig X11::X11
  Threads::Threads m ${CMAKE_DL_LIBS})
# The archive's objects use only some of those libraries; the binary should not load the others.
target_link_options(tamblo_fltk INTERFACE LINKER:--as-needed)
