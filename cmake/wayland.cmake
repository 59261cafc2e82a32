# Wayland's client library, its scanner and the protocol files, found once:
# sets WAYLAND_CLIENT_FOUND (with the target PkgConfig::WAYLAND_CLIENT),
# WAYLAND_SCANNER and WAYLAND_PROTOCOLS_DIR where pkg-config knows them,
# for every folder of the build.
include_guard(GLOBAL)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET GLOBAL wayland-client)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
  set(WAYLAND_PROTOCOLS_DIR ${WAYLAND_PROTOCOLS_DIR} CACHE INTERNAL "")
  set(WAYLAND_SCANNER ${WAYLAND_SCANNER} CACHE INTERNAL "")
endif()

# velkaro_wayland_protocol(<variable> <protocol .xml>...)
# The client header and glue code of each protocol, made by wayland-scanner
# into <current binary folder>/wayland (add it to the include path) as
# <name>-client-protocol.h and <name>-protocol.c; both are appended to
# <variable>, to be listed among a target's sources.
function(velkaro_wayland_protocol variable)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  set(files ${${variable}})
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(OUTPUT ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${generated}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${generated}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    list(APPEND files ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c)
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
