# pavonix-render.exe under Wine: the same exit codes, and the same frame bytes as
# the native build's pavonix-render writes from the same inputs in the same run.
add_wine_test(NAME wine_render_frames
  COMMAND ${PROJECT_SOURCE_DIR}/tools/pavonix-render/render_frames_test.sh $<TARGET_FILE:pavonix-render>
          ${PROJECT_SOURCE_DIR}/tests/data/render ${CMAKE_CURRENT_BINARY_DIR}/render-test
          ${PAVONIX_NATIVE_BUILD_DIR}/tools/pavonix-render/pavonix-render)
set_tests_properties(wine_render_frames PROPERTIES SKIP_RETURN_CODE 77)
