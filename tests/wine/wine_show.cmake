# The real pavonix.exe as a screensaver under Wine: the full-screen show, the
# preview and the Windows 9x password, driven by a test program (tests/wine/e2e_*).
add_library(pavonix_e2e_support STATIC ${CMAKE_CURRENT_LIST_DIR}/e2e_support_win32.cpp
            ${PROJECT_SOURCE_DIR}/tests/unit/package_support.cpp)
target_link_libraries(pavonix_e2e_support PUBLIC pavonix_graphics pavonix_package JPEG::JPEG GTest::gtest_main)

# Stand-ins for the Windows 9x password services.
add_library(fake_password_cpl SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_password_cpl_win32.cpp)
set_target_properties(fake_password_cpl PROPERTIES PREFIX "" OUTPUT_NAME PASSWORD SUFFIX .CPL)
add_library(fake_mpr SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_mpr_win32.cpp)
set_target_properties(fake_mpr PROPERTIES PREFIX "" OUTPUT_NAME mpr)
# The system's libraries export their WINAPI functions by their plain names; an
# i686 build would export VerifyScreenSavePwd@4, which GetProcAddress does not find.
foreach(fake fake_password_cpl fake_mpr)
  target_link_options(${fake} PRIVATE -Wl,--kill-at)
endforeach()

add_executable(e2e_show ${CMAKE_CURRENT_LIST_DIR}/e2e_show_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_password_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_motion_win32.cpp)
target_link_libraries(e2e_show PRIVATE pavonix_e2e_support pavonix_transitions)
add_dependencies(e2e_show pavonix fake_password_cpl fake_mpr)
add_wine_test(NAME wine_e2e_show COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_show> --gtest_brief=1)
set_tests_properties(wine_e2e_show PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:280;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;FAKE_PASSWORD_CPL=set:$<TARGET_FILE:fake_password_cpl>;FAKE_MPR_DLL=set:$<TARGET_FILE:fake_mpr>;E2E_SCREENSHOT_DIR=set:${CMAKE_CURRENT_BINARY_DIR}")
