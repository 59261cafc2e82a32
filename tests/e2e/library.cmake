# The end-to-end library's own tests: the tally and the skipping of
# checks.sh, and the screen oracle held against frames of the program itself
# (velkaro-capture and velkaro-panel, built with the tools).
add_test(NAME e2e_library COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/checks_test.sh ${CMAKE_CURRENT_BINARY_DIR}/e2e_library)
set_tests_properties(e2e_library PROPERTIES TIMEOUT 60)
if(VELKARO_TOOLS)
  add_test(NAME screen_oracle
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/screen_oracle_test.py $<TARGET_FILE:velkaro-capture>
            $<TARGET_FILE:velkaro-panel> ${CMAKE_CURRENT_BINARY_DIR}/screen_oracle)
  set_tests_properties(screen_oracle PROPERTIES TIMEOUT 120)
endif()
