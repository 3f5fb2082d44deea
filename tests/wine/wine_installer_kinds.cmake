# The install for everyone and only for this user, the unattended install and
# the quiet uninstall of the real corvessa.exe and pavonix.exe, driven by
# e2e_install_kinds (tests/wine/e2e_install_kinds_win32.cpp).

# corvessa_declines.exe: the real installer whose "runas" prompt is always
# answered No, which Wine's "runas" cannot be.
add_executable(corvessa_declines WIN32 ${CMAKE_CURRENT_LIST_DIR}/corvessa_declines_win32.cpp
               ${PROJECT_SOURCE_DIR}/installer/corvessa_win32.rc)
set_source_files_properties(${PROJECT_SOURCE_DIR}/installer/corvessa_win32.rc PROPERTIES
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/installer/corvessa.manifest;${PROJECT_BINARY_DIR}/installer/palette.bmp")
target_include_directories(corvessa_declines PRIVATE ${PROJECT_SOURCE_DIR}/installer ${PROJECT_BINARY_DIR}/installer)
target_link_libraries(corvessa_declines PRIVATE pavonix_installer)
add_dependencies(corvessa_declines corvessa)

add_executable(e2e_install_kinds ${CMAKE_CURRENT_LIST_DIR}/e2e_install_kinds_win32.cpp)
target_link_libraries(e2e_install_kinds PRIVATE pavonix_e2e_support ole32 uuid)
add_dependencies(e2e_install_kinds corvessa corvessa_declines pavonix system_launcher)
set(install_kinds_shots ${CMAKE_CURRENT_BINARY_DIR}/install-kinds-shots)
file(MAKE_DIRECTORY ${install_kinds_shots})
add_wine_test(NAME wine_e2e_install_kinds COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_install_kinds> --gtest_brief=1)
# It opens windows and installs screensavers: it takes its turn on the display.
set_tests_properties(wine_e2e_install_kinds PROPERTIES TIMEOUT 600 RESOURCE_LOCK display ENVIRONMENT_MODIFICATION
  "PAVONIX_WINE_TIMEOUT=set:580;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;CORVESSA_EXE=set:$<TARGET_FILE:corvessa>;CORVESSA_DECLINES_EXE=set:$<TARGET_FILE:corvessa_declines>;SYSTEM_LAUNCHER_EXE=set:${system_launcher_exe};E2E_SCREENSHOT_DIR=set:${install_kinds_shots}")

# Signed programs through the zip, mpftool bundle, the Maker and both kinds of
# install, with a test certificate made in the test (signed_programs_test.sh).
add_executable(e2e_signed ${CMAKE_CURRENT_LIST_DIR}/e2e_signed_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_maker_support_win32.cpp ${PROJECT_SOURCE_DIR}/tests/unit/maker_support.cpp)
target_link_libraries(e2e_signed PRIVATE pavonix_e2e_support pavonix_picture_test_support comctl32)
add_dependencies(e2e_signed pavonix-maker pavonix corvessa mpftool system_launcher)
add_wine_test(NAME wine_signed_programs
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/signed_programs_test.sh $<TARGET_FILE:e2e_signed> $<TARGET_FILE:pavonix>
          $<TARGET_FILE:corvessa> $<TARGET_FILE:mpftool> $<TARGET_FILE:pavonix-maker>)
set_tests_properties(wine_signed_programs PROPERTIES TIMEOUT 600 RESOURCE_LOCK display SKIP_RETURN_CODE 77
  ENVIRONMENT_MODIFICATION "PAVONIX_WINE_TIMEOUT=set:500;SYSTEM_LAUNCHER_EXE=set:${system_launcher_exe}")
