# Tests of the Windows executable and screen saver, run in a Linux build:
#   cmake -B build -DVELKARO_WINDOWS_EXE=$PWD/build-win/velkaro.exe \
#                  -DVELKARO_WINDOWS_SCR=$PWD/build-win/velkaro.scr
# (tools/build-windows.sh builds them). Without the executable nothing is
# added; without the screen saver, its tests are not.
set(VELKARO_WINDOWS_EXE "" CACHE FILEPATH "velkaro.exe to test under Wine (tools/build-windows.sh builds it)")
set(VELKARO_WINDOWS_SCR "" CACHE FILEPATH "velkaro.scr to test under Wine (tools/build-windows.sh builds it)")

if(NOT VELKARO_WINDOWS_EXE)
  message(STATUS "Wine tests not added: VELKARO_WINDOWS_EXE is empty")
else()
  add_test(NAME wine_exe_check
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_exe_check.sh ${VELKARO_WINDOWS_EXE})
  set_tests_properties(wine_exe_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS "wine"
    ENVIRONMENT VELKARO_VERSION=${PROJECT_VERSION})
  set(velkaro_wine_scr_arguments "")
  if(VELKARO_WINDOWS_SCR)
    add_test(NAME wine_scr_check
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_exe_check.sh ${VELKARO_WINDOWS_SCR})
    set_tests_properties(wine_scr_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 LABELS "wine"
      ENVIRONMENT VELKARO_VERSION=${PROJECT_VERSION})
    set(velkaro_wine_scr_arguments --scr ${VELKARO_WINDOWS_SCR})
  else()
    message(STATUS "Wine tests of the screen saver not added: VELKARO_WINDOWS_SCR is empty")
  endif()

  # With the Linux program at hand the run also compares the two screens.
  set(velkaro_wine_linux_exe "")
  if(TARGET velkaro)
    get_target_property(velkaro_wine_type velkaro TYPE)
    if(velkaro_wine_type STREQUAL "EXECUTABLE")
      set(velkaro_wine_linux_exe $<TARGET_FILE:velkaro>)
    endif()
  endif()
  add_test(NAME wine_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_e2e.sh ${velkaro_wine_scr_arguments} ${VELKARO_WINDOWS_EXE}
            ${CMAKE_CURRENT_BINARY_DIR}/wine-e2e ${velkaro_wine_linux_exe})
  # The first run creates the Wine prefix (about 10 s); X servers and Wine
  # processes of its own make it heavy for a 2-core machine.
  set_tests_properties(wine_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE LABELS "wine;e2e")

  # The screen saver's /s and /p on the GDI back end (the preview probe is
  # built beside it).
  if(VELKARO_WINDOWS_SCR)
    add_test(NAME wine_scr_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_scr_e2e.sh ${VELKARO_WINDOWS_SCR}
              ${CMAKE_CURRENT_BINARY_DIR}/wine-scr-e2e ${velkaro_wine_linux_exe})
    set_tests_properties(wine_scr_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE LABELS "wine;e2e")
    # A picture shown smaller than its mode, and the preview's quiet ends.
    add_test(NAME wine_scr_input_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_scr_input_e2e.sh ${VELKARO_WINDOWS_SCR}
              ${CMAKE_CURRENT_BINARY_DIR}/wine-scr-input-e2e)
    set_tests_properties(wine_scr_input_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 RUN_SERIAL TRUE
      LABELS "wine;e2e")
    # The pointer at the rates hands make, from xmotion (sdl.cmake), under openbox.
    if(TARGET xmotion)
      add_test(NAME wine_scr_rates_e2e
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_scr_rates_e2e.sh ${VELKARO_WINDOWS_SCR}
                ${CMAKE_CURRENT_BINARY_DIR}/wine-scr-rates-e2e $<TARGET_FILE:xmotion>)
      set_tests_properties(wine_scr_rates_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE
        LABELS "wine;e2e")
    endif()
    # Its panel's rate, its frame against the capture tool's, and its share
    # of a core while another window has the focus.
    if(VELKARO_TOOLS)
      add_test(NAME wine_scr_frames_e2e
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_scr_frames_e2e.sh ${VELKARO_WINDOWS_SCR}
                ${CMAKE_CURRENT_BINARY_DIR}/wine-scr-frames-e2e $<TARGET_FILE:velkaro-capture>)
      set_tests_properties(wine_scr_frames_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE
        LABELS "wine;e2e")
    endif()
    # Two monitors need Xorg's dummy driver (and root) instead of Xvfb.
    add_test(NAME wine_scr_monitors_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_scr_monitors_e2e.sh ${VELKARO_WINDOWS_SCR}
              ${CMAKE_CURRENT_BINARY_DIR}/wine-scr-monitors-e2e)
    set_tests_properties(wine_scr_monitors_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE
      LABELS "wine;e2e")
  endif()
endif()
