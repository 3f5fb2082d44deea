# One project version, taken from project(pavonix VERSION ...):
#   - the header "engine/version.h" (PAVONIX_VERSION, "1.0.0"), through the
#     interface target pavonix_version;
#   - pavonix_add_version_resource(<target> <description> <original file name>),
#     which gives a Windows program a VERSIONINFO resource (nothing natively).
foreach(part MAJOR MINOR PATCH)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(PAVONIX_VERSION_${part} 0)
  else()
    set(PAVONIX_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
set(PAVONIX_VERSION_TEXT ${PAVONIX_VERSION_MAJOR}.${PAVONIX_VERSION_MINOR}.${PAVONIX_VERSION_PATCH})

set(PAVONIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PAVONIX_GENERATED_DIR}/engine/version.h @ONLY)
add_library(pavonix_version INTERFACE)
target_include_directories(pavonix_version INTERFACE ${PAVONIX_GENERATED_DIR})

set(PAVONIX_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_win32.rc.in)
if(WIN32)
  enable_language(RC)
endif()

# A resource file of its own per target, so that a target may carry other .rc
# files (a manifest, dialogs) beside it.
function(pavonix_add_version_resource target description original_name)
  if(NOT WIN32)
    return()
  endif()
  set(PAVONIX_RC_DESCRIPTION "${description}")
  set(PAVONIX_RC_ORIGINAL_NAME "${original_name}")
  get_filename_component(PAVONIX_RC_INTERNAL_NAME "${original_name}" NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PAVONIX_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
