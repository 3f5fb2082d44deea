# The real pavonix.exe on two monitors, on an X server of the test's own with two
# outputs (tests/wine/monitors_test.sh, two-monitors.sh), the primary 1920x1080
# and the second 1024x768 at negative x, as in the soak: the show covers both,
# input on either ends it, the password prompt opens on the primary, the
# package's monitor modes and the continue option do what they say, and one
# monitor gets the show as before.
add_executable(coloured_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/coloured_window_win32.cpp)

# A PASSWORD.CPL that shows a prompt owned by the show's window, in a folder of
# its own beside the other stand-in of that name.
add_library(prompt_password_cpl SHARED ${CMAKE_CURRENT_LIST_DIR}/prompt_password_cpl_win32.cpp)
set_target_properties(prompt_password_cpl PROPERTIES PREFIX "" OUTPUT_NAME PASSWORD SUFFIX .CPL
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/prompt-password
                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/prompt-password)
# Its verifier by plain name, as the system's library exports it (MinGW's i686
# linker would add "@4").
target_link_options(prompt_password_cpl PRIVATE -Wl,--kill-at)

add_executable(e2e_monitors ${CMAKE_CURRENT_LIST_DIR}/e2e_monitors_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_monitors_modes_win32.cpp)
target_link_libraries(e2e_monitors PRIVATE pavonix_e2e_support pavonix_transitions)
add_dependencies(e2e_monitors pavonix coloured_window prompt_password_cpl)
set(monitors_shots ${CMAKE_CURRENT_BINARY_DIR}/monitors-shots)
file(MAKE_DIRECTORY ${monitors_shots})
add_wine_test(NAME wine_e2e_monitors
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/monitors_test.sh $<TARGET_FILE:e2e_monitors>)
set_tests_properties(wine_e2e_monitors PROPERTIES TIMEOUT 900 ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:420;TWO_MONITORS_PRIMARY=set:1920x1080;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;COLOURED_WINDOW_EXE=set:$<TARGET_FILE:coloured_window>;PROMPT_PASSWORD_CPL=set:$<TARGET_FILE:prompt_password_cpl>;E2E_SCREENSHOT_DIR=set:${monitors_shots}")
