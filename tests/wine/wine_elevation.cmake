# The real pavonix.exe under User Account Control as far as Wine can show it
# (a process with the limited token, a package that refuses writing), driven by
# e2e_elevation (tests/wine/e2e_elevation_win32.cpp).
add_executable(e2e_elevation ${CMAKE_CURRENT_LIST_DIR}/e2e_elevation_win32.cpp)
target_link_libraries(e2e_elevation PRIVATE pavonix_e2e_support advapi32)
add_dependencies(e2e_elevation pavonix)
set(elevation_shots ${CMAKE_CURRENT_BINARY_DIR}/elevation-shots)
file(MAKE_DIRECTORY ${elevation_shots})
add_wine_test(NAME wine_e2e_elevation COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_elevation> --gtest_brief=1)
# It looks at the screen and opens dialogs: it takes turns on the display.
set_tests_properties(wine_e2e_elevation PROPERTIES TIMEOUT 300 RESOURCE_LOCK display ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:280;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;E2E_SCREENSHOT_DIR=set:${elevation_shots}")
