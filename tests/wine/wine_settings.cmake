# The settings dialog and uninstall mode of the real pavonix.exe under Wine, and
# the self-delete batch that uninstall mode starts (tests/wine/e2e_settings_*,
# e2e_uninstall_*).
add_executable(e2e_settings ${CMAKE_CURRENT_LIST_DIR}/e2e_settings_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_uninstall_win32.cpp)
target_link_libraries(e2e_settings PRIVATE pavonix_e2e_support pavonix_shared comctl32)
add_dependencies(e2e_settings pavonix)
set(settings_shots ${CMAKE_CURRENT_BINARY_DIR}/settings-shots)
file(MAKE_DIRECTORY ${settings_shots})
add_wine_test(NAME wine_e2e_settings COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_settings> --gtest_brief=1)
set_tests_properties(wine_e2e_settings PROPERTIES TIMEOUT 400 ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:380;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;E2E_SCREENSHOT_DIR=set:${settings_shots}")

# The dialog at 150 %, in a copy of the run's prefix set to 144 dots per inch.
add_wine_test(NAME wine_e2e_settings_dpi144
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e_dpi.sh settings $<TARGET_FILE:e2e_settings> 144 SettingsDialog.OpensWith*)
set_tests_properties(wine_e2e_settings_dpi144 PROPERTIES TIMEOUT 200 ENVIRONMENT_MODIFICATION
  "PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;E2E_SCREENSHOT_DIR=set:${settings_shots}")
