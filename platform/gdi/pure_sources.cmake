# The GDI back end's parts in plain types, without Windows headers: built
# into velkaro.scr and, on Linux, into the unit tests.
set(VELKARO_GDI_PURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dib_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flip_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scr_options.cpp)
