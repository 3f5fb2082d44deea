# The libraries that read photos as people have them, as imported targets on every preset:
#   Pavonix::heif       libheif, with libde265 (HEIC) and dav1d (AVIF) as built-in decoders
#   Pavonix::webp       libwebp; Pavonix::webpdemux adds the demuxer (animations, first frame)
#   Pavonix::lcms2      Little CMS 2, for ICC profiles
#   Pavonix::freetype   FreeType, for captions
# Natively they are Debian's shared libraries, found with pkg-config.  For Windows they
# are the static libraries that scripts/build-deps cross-builds into PAVONIX_DEPS_PREFIX,
# and each target carries what its library needs at link time, in link order.

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  foreach(module heif:libheif webp:libwebp webpdemux:libwebpdemux lcms2:lcms2 freetype:freetype2)
    string(REPLACE ":" ";" pair ${module})
    list(GET pair 0 name)
    list(GET pair 1 pc)
    pkg_check_modules(PAVONIX_PC_${name} REQUIRED IMPORTED_TARGET GLOBAL ${pc})
    add_library(Pavonix::${name} ALIAS PkgConfig::PAVONIX_PC_${name})
  endforeach()
  return()
endif()

if(NOT PAVONIX_DEPS_PREFIX)
  message(FATAL_ERROR "PAVONIX_DEPS_PREFIX is not set: configure the Windows presets with cmake --preset")
endif()

# pavonix_static_library(<name> <archive> [CXX] [INCLUDE <dir>] [LINK <targets or libraries...>]
#                        [DEFINE <definitions...>]); CXX for a library written in C++.
function(pavonix_static_library name archive)
  cmake_parse_arguments(L "CXX" "INCLUDE" "LINK;DEFINE" ${ARGN})
  set(language C)
  if(L_CXX)
    set(language CXX)
  endif()
  set(path ${PAVONIX_DEPS_PREFIX}/lib/${archive})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: run scripts/build-deps (or scripts/setup) to build the Windows libraries")
  endif()
  add_library(Pavonix::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(Pavonix::${name} PROPERTIES
    IMPORTED_LOCATION ${path}
    IMPORTED_LINK_INTERFACE_LANGUAGES ${language}
    INTERFACE_INCLUDE_DIRECTORIES ${PAVONIX_DEPS_PREFIX}/include${L_INCLUDE}
    INTERFACE_LINK_LIBRARIES "${L_LINK}"
    INTERFACE_COMPILE_DEFINITIONS "${L_DEFINE}")
endfunction()

find_package(ZLIB REQUIRED)

# libde265, libwebp and libheif keep threads of their own on winpthreads (pthread calls,
# std::thread); dav1d has a Win32 thread layer of its own.
pavonix_static_library(de265 libde265.a CXX LINK Threads::Threads DEFINE LIBDE265_STATIC_BUILD)
pavonix_static_library(dav1d libdav1d.a)
pavonix_static_library(heif libheif.a CXX LINK Pavonix::de265 Pavonix::dav1d Threads::Threads
                       DEFINE LIBHEIF_STATIC_BUILD)
pavonix_static_library(webp libwebp.a LINK Threads::Threads)
pavonix_static_library(webpdemux libwebpdemux.a LINK Pavonix::webp)
pavonix_static_library(lcms2 liblcms2.a)
pavonix_static_library(freetype libfreetype.a INCLUDE /freetype2 LINK ZLIB::ZLIB)
