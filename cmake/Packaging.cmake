# What `cmake --install` puts beside the binary, and the Debian package that cpack builds from it.
# The version comes from project() in the top CMakeLists.txt and nowhere else.
include(GNUInstallDirs)

if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tamblo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Windows zip holds the exes of two builds, so it is made by cmake/WindowsZip.cmake, not by cpack.
if(WIN32)
  return()
endif()

set(TAMBLO_MAINTAINER "The Tamblo developers <tamblo@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME tamblo)
set(CPACK_PACKAGE_VENDOR "The Tamblo developers")
set(CPACK_PACKAGE_CONTACT "${TAMBLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMBLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack puts the summary on the Description line and indents these lines beneath it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tamblo is started with a command line of bracket groups: a prompt, a program
and up to three options. It shows one small window with the prompt, a masked
answer box and an OK button, and on OK starts the program with the answer as
its last argument, without a shell. It is meant for scripts and desktop
shortcuts that need one answer, such as a password or a host name, from a
person.")

include(CPack)
