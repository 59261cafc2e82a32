# The web back end's part in plain types (browser keys and mouse in Windows
# terms): built into the page and, on Linux, into the unit tests.
set(VELKARO_WEB_PURE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_input.cpp)
