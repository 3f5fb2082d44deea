# The real corvessa.exe, with the real pavonix.exe beside it, under Wine: the
# window, the install, every way it closes, and the installed screensaver's show
# and uninstall, driven by e2e_installer (tests/wine/e2e_installer_win32.cpp).

# system_launcher.exe starts what the install records (the UninstallString, the
# SYSTEM.INI path) as 64-bit Windows starts it, so it is an x86_64 program in
# both builds; the i686 build makes it with the x86_64 compiler.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_executable(system_launcher ${CMAKE_CURRENT_LIST_DIR}/system_launcher_win32.cpp)
  set(system_launcher_exe $<TARGET_FILE:system_launcher>)
else()
  find_program(PAVONIX_MINGW64_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
  set(system_launcher_exe ${CMAKE_CURRENT_BINARY_DIR}/system_launcher.exe)
  add_custom_command(OUTPUT ${system_launcher_exe}
    COMMAND ${PAVONIX_MINGW64_CXX} -std=c++20 -O2 -Wall -Wextra -static -DWIN32_LEAN_AND_MEAN
            -I${PROJECT_SOURCE_DIR} -o ${system_launcher_exe} ${CMAKE_CURRENT_LIST_DIR}/system_launcher_win32.cpp
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/system_launcher_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/command_line_program_win32.h
    COMMENT "Building the x86_64 system_launcher.exe")
  add_custom_target(system_launcher DEPENDS ${system_launcher_exe})
endif()

add_executable(e2e_installer ${CMAKE_CURRENT_LIST_DIR}/e2e_installer_win32.cpp)
target_link_libraries(e2e_installer PRIVATE pavonix_e2e_support)
add_dependencies(e2e_installer corvessa pavonix mpftool system_launcher)
set(e2e_installer_env
  "PAVONIX_WINE_TIMEOUT=set:280;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;CORVESSA_EXE=set:$<TARGET_FILE:corvessa>;MPFTOOL_EXE=set:$<TARGET_FILE:mpftool>;SYSTEM_LAUNCHER_EXE=set:${system_launcher_exe};E2E_SCREENSHOT_DIR=set:${CMAKE_CURRENT_BINARY_DIR}")
add_wine_test(NAME wine_e2e_installer COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_installer> --gtest_brief=1)
set_tests_properties(wine_e2e_installer PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${e2e_installer_env}")

# The window and an install at 150 %, in a copy of the prefix set to 144 DPI (a
# DPI change needs a server of its own, which the other tests must not see).
add_wine_test(NAME wine_e2e_installer_150
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e_dpi.sh installer $<TARGET_FILE:e2e_installer> 144
          Installer.TheWindowAtItsDpi:Installer.InstallsRunsAndUninstallsTheScreensaver)
set_tests_properties(wine_e2e_installer_150 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${e2e_installer_env}")
