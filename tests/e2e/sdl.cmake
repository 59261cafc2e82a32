# The SDL back end in real X servers; needs Xvfb, xdotool, ImageMagick,
# xdpyinfo, xmessage and python3, and the capture tool for the frames after
# motion. Once with the presenter chosen by itself, and once with each
# presenter forced.
if(TARGET velkaro AND VELKARO_TOOLS)
  foreach(presenter auto texture surface)
    set(name sdl_e2e)
    if(NOT presenter STREQUAL "auto")
      set(name sdl_e2e_${presenter})
    endif()
    add_test(NAME ${name}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sdl_e2e.sh $<TARGET_FILE:velkaro> $<TARGET_FILE:velkaro-capture>
              ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 LABELS "sdl;e2e")
    if(NOT presenter STREQUAL "auto")
      set_tests_properties(${name} PROPERTIES ENVIRONMENT VELKARO_PRESENTER=${presenter})
    endif()
  endforeach()
endif()

# The same under a window manager (openbox, wmctrl, xmessage).
if(TARGET velkaro)
  add_test(NAME sdl_wm_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sdl_wm_e2e.sh $<TARGET_FILE:velkaro> ${CMAKE_CURRENT_BINARY_DIR}/sdl_wm_e2e)
  set_tests_properties(sdl_wm_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "sdl;e2e")
endif()

# The pointer at the rates hands make: xmotion moves it through XTEST at a
# precise pace (libxtst-dev), for this test and the Wine ones.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XTST QUIET IMPORTED_TARGET xtst x11)
endif()
if(XTST_FOUND)
  add_executable(xmotion ${CMAKE_CURRENT_LIST_DIR}/xmotion.c)
  target_link_libraries(xmotion PRIVATE PkgConfig::XTST)
else()
  message(STATUS "Pointer-rate tests under X not added: no libxtst-dev")
endif()
if(TARGET velkaro AND TARGET xmotion)
  add_test(NAME sdl_rates_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sdl_rates_e2e.sh $<TARGET_FILE:velkaro> $<TARGET_FILE:xmotion>
            ${CMAKE_CURRENT_BINARY_DIR}/sdl_rates_e2e)
  set_tests_properties(sdl_rates_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "sdl;e2e")
endif()

# The paced sleep's watch on the X connection and the look after it, with
# events from other clients at hand rates.
if(TARGET velkaro AND XTST_FOUND)
  find_package(Threads REQUIRED)
  add_executable(x11_watch_probe ${CMAKE_CURRENT_LIST_DIR}/x11_watch_probe.cpp
    ${CMAKE_SOURCE_DIR}/platform/sdl/x11_pending.cpp ${CMAKE_SOURCE_DIR}/platform/sdl/x11_framebuffer.cpp
    ${CMAKE_SOURCE_DIR}/platform/sdl/pump_rule.cpp)
  target_include_directories(x11_watch_probe PRIVATE ${CMAKE_SOURCE_DIR}/platform/sdl)
  target_link_libraries(x11_watch_probe PRIVATE SDL2::SDL2 PkgConfig::XTST ${CMAKE_DL_LIBS} Threads::Threads)
  add_test(NAME sdl_watch_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sdl_watch_e2e.sh $<TARGET_FILE:x11_watch_probe>
            ${CMAKE_CURRENT_BINARY_DIR}/sdl_watch_e2e)
  set_tests_properties(sdl_watch_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS "sdl;e2e")
endif()
