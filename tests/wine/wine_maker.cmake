# The real pavonix-maker.exe under Wine, with the real pavonix.exe and
# corvessa.exe beside it as in the zip, driven by e2e_maker
# (tests/wine/e2e_maker_*): the package it makes against mpftool pack's, the
# installer folder installed, a folder dropped, the keyboard alone, a folder of
# 500 photos, the effect preview, a cancelled build, a package opened and saved,
# every bad input, and the window at 96 and 144 DPI.  With MAKER_FIGURES=1 set
# it also times a build of 100 photos of 24 MP against mpftool pack, and with
# MAKER_FIGURES_HEIC=<Windows path of a HEIC> one of 100 copies of that photo.
add_executable(e2e_maker ${CMAKE_CURRENT_LIST_DIR}/e2e_maker_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_maker_inputs_win32.cpp
               ${CMAKE_CURRENT_LIST_DIR}/e2e_maker_support_win32.cpp
               ${PROJECT_SOURCE_DIR}/tests/unit/maker_support.cpp)
target_link_libraries(e2e_maker PRIVATE pavonix_e2e_support pavonix_picture_test_support comctl32 psapi winmm)
add_dependencies(e2e_maker pavonix-maker pavonix corvessa mpftool system_launcher)
set(maker_shots ${CMAKE_CURRENT_BINARY_DIR}/maker-shots)
file(MAKE_DIRECTORY ${maker_shots})
set(e2e_maker_env
  "PAVONIX_WINE_TIMEOUT=set:580;MAKER_EXE=set:$<TARGET_FILE:pavonix-maker>;PAVONIX_EXE=set:$<TARGET_FILE:pavonix>;CORVESSA_EXE=set:$<TARGET_FILE:corvessa>;MPFTOOL_EXE=set:$<TARGET_FILE:mpftool>;SYSTEM_LAUNCHER_EXE=set:${system_launcher_exe};TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/data;E2E_SCREENSHOT_DIR=set:${maker_shots}")
add_wine_test(NAME wine_e2e_maker COMMAND ${PAVONIX_WINERUN} $<TARGET_FILE:e2e_maker> --gtest_brief=1)
# It looks at the screen and installs a screensaver: it takes its turn on the display.
set_tests_properties(wine_e2e_maker PROPERTIES TIMEOUT 600 RESOURCE_LOCK display
                     ENVIRONMENT_MODIFICATION "${e2e_maker_env}")

# The window at 150 %, in a copy of the prefix set to 144 DPI, on a screen of its
# own large enough for the window at that size (as a 1920 x 1080 screen is).
add_wine_test(NAME wine_e2e_maker_dpi144
  COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" ${CMAKE_CURRENT_LIST_DIR}/e2e_dpi.sh maker
          $<TARGET_FILE:e2e_maker> 144 MakerInputs.TheWindowWithTwelvePhotos)
set_tests_properties(wine_e2e_maker_dpi144 PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION "${e2e_maker_env}")

# The music preview, with a sound device of the test's own.
add_wine_test(NAME wine_e2e_maker_music COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e_maker_music.sh $<TARGET_FILE:e2e_maker>)
set_tests_properties(wine_e2e_maker_music PROPERTIES TIMEOUT 120 ENVIRONMENT_MODIFICATION "${e2e_maker_env}")
