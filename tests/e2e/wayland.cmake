# The SDL back end natively on Wayland, under sway's headless back end with
# its software renderer; keys and mouse from wl_input, a virtual keyboard and
# pointer of ours, and the program as a build without wayland-protocols makes
# it, through XWayland. Skipped where sway is missing.
if(TARGET velkaro AND VELKARO_WAYLAND_PRESENTER)
  include(${CMAKE_SOURCE_DIR}/cmake/wayland.cmake)
  if(WAYLAND_CLIENT_FOUND AND WAYLAND_SCANNER)
    velkaro_wayland_protocol(protocol ${CMAKE_CURRENT_LIST_DIR}/wayland/virtual-input.xml)
    add_executable(wl_input ${CMAKE_CURRENT_LIST_DIR}/wayland/wl_input.cpp ${protocol})
    target_include_directories(wl_input PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/wayland)
    target_link_libraries(wl_input PRIVATE PkgConfig::WAYLAND_CLIENT)
    add_test(NAME sway_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sway_e2e.sh $<TARGET_FILE:velkaro> $<TARGET_FILE:wl_input>
              $<TARGET_FILE:velkaro_no_wayland> ${CMAKE_CURRENT_BINARY_DIR}/sway_e2e)
    set_tests_properties(sway_e2e PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS "wayland;e2e")
  endif()
endif()
