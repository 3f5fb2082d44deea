# mpftool.exe under Wine against the native mpftool: the same inputs must give
# the same bytes.  Without the native tool the test is skipped, or fails where CI
# is set.
add_wine_test(NAME wine_mpftool_matches_native
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mpftool_matches_native.sh $<TARGET_FILE:mpftool>
          ${PAVONIX_NATIVE_BUILD_DIR}/tools/mpftool/mpftool ${PROJECT_SOURCE_DIR}/tests/data/package)
set_tests_properties(wine_mpftool_matches_native PROPERTIES SKIP_RETURN_CODE 77)
