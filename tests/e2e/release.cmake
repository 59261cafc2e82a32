# tools/release.sh run for real: its refusals, a clean build and a build in
# a hostile checkout and environment compared byte for byte, and each file
# it makes checked; needs git, zip, unzip, dpkg, emscripten and mingw-w64.
# Builds the release twice on its own (a few minutes on two cores). The
# release does not depend on how this tree was built, so the sanitizer build
# leaves it to the main one: once per run of test.sh.
if(NOT VELKARO_SANITIZE)
  add_test(NAME release_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release_e2e.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/release_e2e)
  set_tests_properties(release_e2e PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77 LABELS "release;e2e")
endif()
