# What `cmake --install` puts beside the binary, and the Debian and RPM packages that cpack builds from it.
# The version comes from project() in the top CMakeLists.txt and nowhere else.
include(GNUInstallDirs)

set(TAMBLO_MAINTAINER "The Tamblo developers <tamblo@example.org>"
  CACHE STRING "Maintainer named in the packages and their changelog")

if(NOT WIN32)
  # Debian's policy wants the manual page and the changelog compressed with gzip -9n: no name, no time stamp,
  # so the same sources give the same bytes.
  set(doc_dir ${PROJECT_BINARY_DIR}/packaging)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/changelog.txt @ONLY)
  add_custom_command(OUTPUT ${doc_dir}/tamblo.1.gz ${doc_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/tamblo.1 ${doc_dir}/tamblo.1
    COMMAND ${CMAKE_COMMAND} -E copy ${doc_dir}/changelog.txt ${doc_dir}/changelog
    COMMAND gzip -9nf ${doc_dir}/tamblo.1 ${doc_dir}/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/tamblo.1 ${doc_dir}/changelog.txt
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
  add_custom_target(tamblo_docs ALL DEPENDS ${doc_dir}/tamblo.1.gz ${doc_dir}/changelog.gz)

  install(FILES ${doc_dir}/tamblo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The copyright file holds the licence, and those of what is linked in beside it, so LICENSE is not installed a
  # second time.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The Windows zip holds the exes of two builds, so it is made by cmake/WindowsZip.cmake, not by cpack.
  return()
endif()

set(CPACK_PACKAGE_NAME tamblo)
set(CPACK_PACKAGE_VENDOR "The Tamblo developers")
set(CPACK_PACKAGE_CONTACT "${TAMBLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(tamblo_description "Tamblo is started with a command line of bracket groups: a prompt, a program
and up to three options. It shows one small window with the prompt, a masked
answer box and an OK button, and on OK starts the program with the answer as
its last argument, without a shell. It is meant for scripts and desktop
shortcuts that need one answer, such as a password or a host name, from a
person.")

# The .deb: dpkg-shlibdeps works out Depends from the binary's and the plugins' libraries. With the C++ runtime
# linked in, they are the C library, the X, Wayland, keyboard, drawing and font libraries and libdbus.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMBLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Wayland plugin opens libdecor at run time, and only on desktops that draw no title bars (GNOME): without it
# and a plugin that draws, Tamblo runs there through Xwayland, so they are recommended, not required. libthai,
# opened only for a Thai prompt, finds where its words break; without it such a prompt wraps at spaces alone.
# libXcursor, opened by the X11 plugin, gives the I-beam of the desktop's cursor theme, else X's own is shown.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-0, libdecor-0-plugin-1-cairo, libthai0, libxcursor1")
# cpack puts the summary on the Description line and indents these lines beneath it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${tamblo_description}")

# The .rpm: rpmbuild's dependency generator requires the binary's sonames, which Fedora and openSUSE both
# provide, where package names would differ between them. It recommends no libdecor: its drawing plugin has no
# soname to name, and the packages holding it are named differently on each.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# The licence tag is the SPDX expression in the copyright file, which covers the C++ runtime linked in.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright spdx_line REGEX "^ SPDX-License-Identifier: ")
string(REGEX REPLACE "^ SPDX-License-Identifier: " "" tamblo_spdx "${spdx_line}")
if(NOT tamblo_spdx)
  message(FATAL_ERROR "packaging/copyright names no SPDX-License-Identifier")
endif()
set(CPACK_RPM_PACKAGE_LICENSE "${tamblo_spdx}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${tamblo_description}")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# The screen-reader plugin is tamblo's own, not a library for other packages to require.
set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
set(CPACK_RPM_COMPRESSION_TYPE xz)
# The distribution's filesystem package owns the manual's directories; the package owns only its own files.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
# Links under /usr/lib/.build-id serve a distribution's debuginfo packages, which this package has none of.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none")

include(CPack)
