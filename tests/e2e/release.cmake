# tools/release.sh twice, compared byte for byte, and each file it makes
# checked; needs git, zip, unzip, dpkg, emscripten and mingw-w64. Builds the
# release twice on its own (a few minutes on two cores).
add_test(NAME release_e2e
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release_e2e.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/release_e2e)
set_tests_properties(release_e2e PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77 LABELS "release;e2e")
