# How every executable that runs the program is made, in one place.
#
# A back end's folder declares what it adds to a program:
#   velkaro_backend(<name> [OBJECTS <object library>...] [LIBRARIES <library>...]
#                   [INCLUDES <folder>...] [PROGRAM <object library>] [NO_LAYER])
# PROGRAM names the program's objects when they are not velkaro_program (the
# Windows build compiles them twice, over the real API and over our layer);
# NO_LAYER is for the program over the real Windows API, which links neither
# our layer nor the embedded bitmaps.
#
# A program is then made from one back end:
#   velkaro_program(<target> BACKEND <headless|sdl|gdi|web|win32|...> [WIN32]
#                   [SOURCES <file>...] [OBJECTS <object library>...] [LIBRARIES <library>...])
# It links, in this order, the target's own SOURCES, the program's objects,
# our layer (velkaro_core), what the back ends share (velkaro_common), the
# back end, the embedded bitmaps and the given OBJECTS.

function(velkaro_backend name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_LAYER" "PROGRAM" "OBJECTS;LIBRARIES;INCLUDES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velkaro_backend(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_PROGRAM)
    set(arg_PROGRAM velkaro_program)
  endif()
  foreach(field PROGRAM OBJECTS LIBRARIES INCLUDES NO_LAYER)
    set_property(GLOBAL PROPERTY VELKARO_BACKEND_${name}_${field} "${arg_${field}}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELKARO_BACKENDS ${name})
endfunction()

function(velkaro_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WIN32" "BACKEND" "SOURCES;OBJECTS;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velkaro_program(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_property(backends GLOBAL PROPERTY VELKARO_BACKENDS)
  if(NOT arg_BACKEND IN_LIST backends)
    message(FATAL_ERROR "velkaro_program(${target}): BACKEND '${arg_BACKEND}' is not declared here "
      "(declared: ${backends})")
  endif()
  foreach(field PROGRAM OBJECTS LIBRARIES INCLUDES NO_LAYER)
    get_property(${field} GLOBAL PROPERTY VELKARO_BACKEND_${arg_BACKEND}_${field})
  endforeach()

  set(libraries ${PROGRAM})
  if(NOT NO_LAYER)
    list(APPEND libraries velkaro_core velkaro_common)
  endif()
  list(APPEND libraries ${OBJECTS})
  if(NOT NO_LAYER)
    list(APPEND libraries velkaro_res_embedded)
  endif()
  list(APPEND libraries ${arg_OBJECTS})
  set(objects "")
  foreach(library ${libraries})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()

  set(win32 "")
  if(arg_WIN32)
    set(win32 WIN32)
  endif()
  add_executable(${target} ${win32} ${arg_SOURCES} ${objects})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${VELKARO_PLATFORM_INCLUDE} ${INCLUDES})
  if(NOT NO_LAYER)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/common)
  endif()
  if(LIBRARIES OR arg_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${LIBRARIES} ${arg_LIBRARIES})
  endif()
endfunction()
