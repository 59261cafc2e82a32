# The arm64 cross build run under qemu-user on this machine:
#   cmake -B build -DVELKARO_ARM64_DIR=$PWD/build-arm64
# (tools/build-arm64.sh builds it). Its suites' tests and its captured
# frames are compared with this build's, so the tools are needed here too.
set(VELKARO_ARM64_DIR "" CACHE PATH "arm64 build folder to test under qemu-user (tools/build-arm64.sh makes it)")

if(NOT VELKARO_ARM64_DIR)
  message(STATUS "arm64 tests not added: VELKARO_ARM64_DIR is empty")
elseif(NOT VELKARO_TOOLS)
  message(STATUS "arm64 tests not added: they compare frames with velkaro-capture (VELKARO_TOOLS)")
else()
  add_test(NAME arm64_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/arm64_e2e.sh ${VELKARO_ARM64_DIR} ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/arm64_e2e)
  # About two minutes alone; under emulation every part is ten times slower.
  set_tests_properties(arm64_e2e PROPERTIES TIMEOUT 1200 SKIP_RETURN_CODE 77 LABELS "arm64;e2e")
endif()
