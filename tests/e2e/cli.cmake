# The Linux program's command line and exit status; needs Xvfb, xdotool and
# man-db.
if(TARGET velkaro)
  add_test(NAME cli_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_e2e.sh $<TARGET_FILE:velkaro> ${CMAKE_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/cli_e2e)
  set_tests_properties(cli_e2e PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 LABELS "sdl;e2e")
endif()
