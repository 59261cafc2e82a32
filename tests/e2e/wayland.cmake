# The SDL back end natively on Wayland, under sway's headless back end with
# its software renderer and under KWin's virtual back end; keys and mouse
# from wl_input, a virtual keyboard and pointer of ours (KDE's fake input
# under KWin), screenshots held against the capture tool's frames, and the
# program as a build without wayland-protocols makes it, through XWayland.
# Skipped where the compositor is missing.
if(TARGET velkaro AND VELKARO_WAYLAND_PRESENTER AND VELKARO_TOOLS)
  # The screenshot-against-frames rules themselves, on screens made from
  # the capture tool's frames: no compositor needed.
  add_test(NAME wayland_frame_check
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/wayland/frame_check_test.py $<TARGET_FILE:velkaro-capture>
            ${CMAKE_CURRENT_BINARY_DIR}/wayland_frame_check)
  set_tests_properties(wayland_frame_check PROPERTIES TIMEOUT 300)
  include(${CMAKE_SOURCE_DIR}/cmake/wayland.cmake)
  if(WAYLAND_CLIENT_FOUND AND WAYLAND_SCANNER)
    set(protocols ${CMAKE_CURRENT_LIST_DIR}/wayland/virtual-input.xml)
    # KWin's fake input, where plasma-wayland-protocols is installed.
    find_package(PlasmaWaylandProtocols QUIET)
    set(fake_input ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
    if(PLASMA_WAYLAND_PROTOCOLS_DIR AND EXISTS ${fake_input})
      list(APPEND protocols ${fake_input})
    endif()
    velkaro_wayland_protocol(protocol_sources ${protocols})
    add_executable(wl_input ${CMAKE_CURRENT_LIST_DIR}/wayland/wl_input.cpp ${protocol_sources})
    if(fake_input IN_LIST protocols)
      target_compile_definitions(wl_input PRIVATE WL_INPUT_FAKE_INPUT)
    endif()
    target_include_directories(wl_input PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/wayland)
    target_link_libraries(wl_input PRIVATE PkgConfig::WAYLAND_CLIENT)
    add_test(NAME sway_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sway_e2e.sh $<TARGET_FILE:velkaro> $<TARGET_FILE:wl_input>
              $<TARGET_FILE:velkaro_no_wayland> $<TARGET_FILE:velkaro-capture>
              ${CMAKE_CURRENT_BINARY_DIR}/sway_e2e)
    set_tests_properties(sway_e2e PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS "wayland;e2e")
    # KWin's virtual back end at 125 % and 150 %; skipped without kwin_wayland.
    add_test(NAME kwin_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kwin_e2e.sh $<TARGET_FILE:velkaro> $<TARGET_FILE:wl_input>
              $<TARGET_FILE:velkaro-capture> ${CMAKE_CURRENT_BINARY_DIR}/kwin_e2e)
    set_tests_properties(kwin_e2e PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS "wayland;e2e")
  endif()
endif()
