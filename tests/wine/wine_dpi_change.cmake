# The settings dialog and the installer window when their monitor's DPI changes
# (WM_DPICHANGED), driven by e2e_dpi_change (tests/wine/e2e_dpi_change_win32.cpp).
add_executable(e2e_dpi_change ${CMAKE_CURRENT_LIST_DIR}/e2e_dpi_change_win32.cpp)
target_link_libraries(e2e_dpi_change PRIVATE pavonix_e2e_support)
add_dependencies(e2e_dpi_change pavonix corvessa)
set(dpi_change_shots ${CMAKE_CURRENT_BINARY_DIR}/dpi-change-shots)
file(MAKE_DIRECTORY ${dpi_change_shots})
add_wine_test(NAME wine_e2e_dpi_change COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_dpi_change> --gtest_brief=1)
# It looks at the screen: it takes turns on the display.
set_tests_properties(wine_e2e_dpi_change PROPERTIES TIMEOUT 120 RESOURCE_LOCK display ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:100;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;CORVESSA_EXE=set:$<TARGET_FILE:corvessa>;E2E_SCREENSHOT_DIR=set:${dpi_change_shots}")
