# The web back end's pure part (browser keys and mouse in Windows terms) has
# its table tests in the unit suite, built whatever the page.
include(${CMAKE_SOURCE_DIR}/platform/web/pure_sources.cmake)
target_sources(velkaro_unit PRIVATE ${VELKARO_WEB_PURE_SOURCES})
target_include_directories(velkaro_unit PRIVATE ${CMAKE_SOURCE_DIR}/platform/common)

# The web page in headless Chromium (chromium, chromium-driver and
# python3-selenium, run with Debian's python3), compared with velkaro-capture:
#   tools/build-web.sh build-web && cmake -B build -DVELKARO_WEB_DIR=$PWD/build-web
set(VELKARO_WEB_DIR "" CACHE PATH "The web page's folder to test in Chromium (tools/build-web.sh builds it)")

if(VELKARO_WEB_DIR AND VELKARO_TOOLS)
  add_test(NAME web_e2e
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web_e2e.py ${VELKARO_WEB_DIR}
            $<TARGET_FILE:velkaro-capture> ${CMAKE_CURRENT_BINARY_DIR}/web-e2e)
  # Alone: it reads the frame rate off the panel and a share of a core.
  set_tests_properties(web_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE LABELS "web;e2e")
else()
  message(STATUS "Web tests not added: they need the page's folder (VELKARO_WEB_DIR) and the capture tools "
                 "(VELKARO_TOOLS)")
endif()
