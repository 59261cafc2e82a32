# The screen oracle that the end-to-end checks share, held against frames of
# the program itself (velkaro-capture, built with the tools).
if(VELKARO_TOOLS)
  add_test(NAME screen_oracle
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/screen_oracle_test.py $<TARGET_FILE:velkaro-capture>
            ${CMAKE_CURRENT_BINARY_DIR}/screen_oracle)
  set_tests_properties(screen_oracle PROPERTIES TIMEOUT 120)
endif()
