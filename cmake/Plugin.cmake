# The plugins tamblo loads at run time (the screen reader's, the Wayland one): how each is built and where it goes.
include(GNUInstallDirs)

# Code off the path of a common start, which the screen-reader parts are, is built for size.
add_library(tamblo_cold_code INTERFACE)
target_compile_options(tamblo_cold_code INTERFACE $<$<CONFIG:Release>:-Os>)

# tamblo_plugin_dir(<out>): the plugins' folder relative to tamblo's own, where tamblo looks for them.
function(tamblo_plugin_dir out)
  file(RELATIVE_PATH dir "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/tamblo")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# tamblo_add_plugin(<target> <output name> EXPORTS <version script> SOURCES <file>...)
# A shared object lib<output name>.so that exports what its version script names and nothing else, and brings its own
# C++ runtime when the binary does. In the build tree it sits where an installed tamblo looks for it, at the same path
# relative to the binary, so the tests run the build as it will be installed. The caller adds what it links.
function(tamblo_add_plugin target output_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXPORTS" "SOURCES")
  if(NOT arg_EXPORTS OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tamblo_add_plugin(${target} ${output_name} EXPORTS <version script> SOURCES <file>...)")
  endif()
  add_library(${target} MODULE ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE tamblo_flags)
  target_link_options(${target} PRIVATE LINKER:--version-script=${arg_EXPORTS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_EXPORTS})
  if(TAMBLO_STATIC_CXX_RUNTIME)
    target_link_libraries(${target} PRIVATE tamblo_static_runtime)
  endif()
  tamblo_plugin_dir(plugin_dir)
  get_filename_component(build_dir "${PROJECT_BINARY_DIR}/src/${plugin_dir}" ABSOLUTE)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${build_dir}")
  if(NOT TAMBLO_SANITIZE)
    # Sanitizer runtimes are linked into the executable only, so a sanitized plugin has undefined symbols by design.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tamblo)
endfunction()
