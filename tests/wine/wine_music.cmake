# The show's real players under Wine on a real-time wave device: a PulseAudio
# null sink that the test starts for itself and stops afterwards.
add_executable(music_players_probe music_players_probe_win32.cpp)
target_link_libraries(music_players_probe PRIVATE pavonix_windows pavonix_e2e_support)
add_wine_test(NAME wine_music_players
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/music_players_test.sh $<TARGET_FILE:music_players_probe>)

# The music of the real pavonix.exe: tracks that take turns in one sound file,
# an mp3 silenced by the end of the show, no music with sound off or without a
# wave device.
add_wine_test(NAME wine_music_show
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/music_show_test.sh $<TARGET_FILE:pavonix> $<TARGET_FILE:mpftool>
          $<TARGET_FILE:music_players_probe>)
set_tests_properties(wine_music_show PROPERTIES TIMEOUT 300)
