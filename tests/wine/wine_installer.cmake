# The real corvessa.exe, with the real pavonix.exe beside it, under Wine: the
# window, the install, every way it closes, and the installed screensaver's show
# and uninstall, driven by e2e_installer (tests/wine/e2e_installer_win32.cpp).
add_executable(e2e_installer ${CMAKE_CURRENT_LIST_DIR}/e2e_installer_win32.cpp)
target_link_libraries(e2e_installer PRIVATE pavonix_e2e_support)
add_dependencies(e2e_installer corvessa pavonix mpftool)
set(e2e_installer_env
  "PAVONIX_WINE_TIMEOUT=set:280;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;CORVESSA_EXE=set:$<TARGET_FILE:corvessa>;MPFTOOL_EXE=set:$<TARGET_FILE:mpftool>;E2E_SCREENSHOT_DIR=set:${CMAKE_CURRENT_BINARY_DIR}")
add_wine_test(NAME wine_e2e_installer COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_installer> --gtest_brief=1)
set_tests_properties(wine_e2e_installer PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${e2e_installer_env}")

# The window and an install at 150 %, in a copy of the prefix set to 144 DPI (a
# DPI change needs a server of its own, which the other tests must not see).
add_wine_test(NAME wine_e2e_installer_150
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e_dpi.sh installer $<TARGET_FILE:e2e_installer> 144
          Installer.TheWindowAtItsDpi:Installer.InstallsRunsAndUninstallsTheScreensaver)
set_tests_properties(wine_e2e_installer_150 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${e2e_installer_env}")
