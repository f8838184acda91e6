# Zips the 32-bit and 64-bit Windows exes with the README and the licence, after both Windows builds:
#   cmake --build --preset mingw32 && cmake --build --preset mingw64 && cmake -P cmake/WindowsZip.cmake
# Writes build/package/tamblo-<version>-windows.zip; -DBUILD32=, -DBUILD64= and -DOUT= choose other folders.
cmake_minimum_required(VERSION 3.25)

get_filename_component(top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DEFINED BUILD32)
  set(BUILD32 "${top}/build/mingw32")
endif()
if(NOT DEFINED BUILD64)
  set(BUILD64 "${top}/build/mingw64")
endif()
if(NOT DEFINED OUT)
  set(OUT "${top}/build/package")
endif()

# The version each build was configured with, so that a stale build is caught rather than shipped.
function(build_version dir result)
  if(NOT EXISTS "${dir}/src/tamblo.exe")
    message(FATAL_ERROR "${dir}/src/tamblo.exe is missing: build it first (cmake --build --preset ...)")
  endif()
  file(STRINGS "${dir}/CMakeCache.txt" line REGEX "^CMAKE_PROJECT_VERSION:")
  string(REGEX REPLACE "^[^=]*=" "" version "${line}")
  set(${result} "${version}" PARENT_SCOPE)
endfunction()

build_version("${BUILD32}" version32)
build_version("${BUILD64}" version64)
if(NOT version32 STREQUAL version64)
  message(FATAL_ERROR "the 32-bit build is version ${version32} but the 64-bit build is ${version64}: rebuild both")
endif()

set(name "tamblo-${version32}-windows")
set(stage "${OUT}/${name}")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${OUT}/${name}.zip")
file(MAKE_DIRECTORY "${stage}")
file(COPY_FILE "${BUILD32}/src/tamblo.exe" "${stage}/tamblo32.exe")
file(COPY_FILE "${BUILD64}/src/tamblo.exe" "${stage}/tamblo64.exe")
file(COPY_FILE "${top}/README.md" "${stage}/README.md")
file(COPY_FILE "${top}/LICENSE" "${stage}/LICENSE")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}.zip" --format=zip "${name}"
  WORKING_DIRECTORY "${OUT}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${OUT}/${name}.zip")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "Wrote ${OUT}/${name}.zip")
