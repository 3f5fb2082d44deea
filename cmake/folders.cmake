# Each folder is one static library.  Files ending in _win32.cpp hold the Windows
# implementations and are built only for Windows; the native build leaves them out,
# so a Windows header that leaks into the portable core fails that build.  Files
# ending in _posix.cpp hold the other systems' implementations of the same.
function(pavonix_folder_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARGN})
  list(FILTER sources EXCLUDE REGEX "_main_win32\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# pavonix_library(<name> <sources...> [LINKS <libraries...>]): a static library of the
# sources; while a folder has no sources yet, an interface library that only
# passes its links on, so that every target can name it.
function(pavonix_library name)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
endfunction()
