# The Linux install and the Debian package (cpack -G DEB):
#   /usr/libexec/xscreensaver/pavonix     the module, where XScreenSaver looks
#   /usr/bin/pavonix                      a link to it, for the stand-alone viewer
#   /usr/bin/mpftool, pavonix-render      the tools
#   /usr/share/xscreensaver/config/pavonix.xml   its settings for xscreensaver-settings
#   /usr/share/man/man6/pavonix.6.gz, man1/mpftool.1.gz, man1/pavonix-render.1.gz
#   /usr/share/pavonix/sample.mpf         when PAVONIX_SAMPLE_PACKAGE names one
#   /usr/share/doc/pavonix/copyright, changelog.gz
# cpack -G DEB packs under /usr from any build tree; scripts/dist configures with
# the sample and runs cpack.
set(PAVONIX_SAMPLE_PACKAGE "" CACHE FILEPATH "The sample package installed as share/pavonix/sample.mpf")

set(data ${PROJECT_SOURCE_DIR}/engine/x11/data)
set(staged ${CMAKE_BINARY_DIR}/package-files)
# Debian wants manual pages and changelogs compressed, the same bytes every time.
configure_file(${data}/pavonix.6 ${staged}/pavonix.6 @ONLY)
configure_file(${data}/changelog ${staged}/changelog @ONLY)
configure_file(${data}/mpftool.1 ${staged}/mpftool.1 @ONLY)
configure_file(${data}/pavonix-render.1 ${staged}/pavonix-render.1 @ONLY)
foreach(page pavonix.6 mpftool.1 pavonix-render.1 changelog)
  add_custom_command(OUTPUT ${staged}/${page}.gz
                     COMMAND gzip -9nkf ${staged}/${page}
                     DEPENDS ${staged}/${page})
endforeach()
add_custom_target(pavonix_package_files ALL DEPENDS ${staged}/pavonix.6.gz ${staged}/mpftool.1.gz
                  ${staged}/pavonix-render.1.gz ${staged}/changelog.gz)

install(TARGETS pavonix RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -E make_directory \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink ../${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver/pavonix
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pavonix\")")
install(TARGETS mpftool pavonix-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data}/pavonix.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${staged}/pavonix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${staged}/mpftool.1.gz ${staged}/pavonix-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${data}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${staged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)
if(PAVONIX_SAMPLE_PACKAGE)
  install(FILES ${PAVONIX_SAMPLE_PACKAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/pavonix RENAME sample.mpf)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pavonix)
set(CPACK_PACKAGE_VERSION ${PAVONIX_VERSION_TEXT})
# A Debian package installs under /usr whatever prefix the build tree has for make
# install (by default /usr/local, which belongs to the local administrator).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Pavonix developers <pavonix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow packages as an XScreenSaver module and viewer")
# The long description; CPack indents it under the summary and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION "pavonix plays Pavonix slideshow packages (.mpf): their pictures one after
another, each brought in by one of 123 transition effects, with the
package's MP3 or WAVE music through PulseAudio or PipeWire.

It runs as an XScreenSaver module, with its settings in
xscreensaver-settings, and as a full-screen viewer of its own.  The
package includes mpftool, which makes and checks packages, pavonix-render,
which draws an effect's frames to PNG files, and a sample package.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
