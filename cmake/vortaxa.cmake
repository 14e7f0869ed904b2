# Shared compile settings and the one helper that adds a test.

function(vortaxa_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -ffp-contract=off
    # {fmt}'s pedantic set, on both compilers.
    -Wold-style-cast -Wcast-qual -Wformat=2 -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wundef -Wredundant-decls -Wnon-virtual-dtor)
  if(VORTAXA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # C99 printf: "%lg" must print two exponent digits as on every other platform.
    target_compile_definitions(${target} PUBLIC __USE_MINGW_ANSI_STDIO=1 UNICODE _UNICODE
      WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  endif()
  if(VORTAXA_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PUBLIC -fsanitize=thread -g -O1)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  elseif(VORTAXA_SANITIZE STREQUAL "address")
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -g -O1)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Windows programs link the runtime statically so that they run under Wine
# without the mingw DLLs beside them.
function(vortaxa_static_windows target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# The renderer runs once a picture, and a script may start it thousands of
# times: with the C++ runtime linked in, the loader has far fewer symbols to
# bind at each start (docs/performance-log.md). The C library stays shared,
# as does zlib (security updates reach it). Sanitizer builds keep
# the shared runtime their interceptors expect.
function(vortaxa_static_cxx_runtime target)
  if(NOT WIN32 AND NOT VORTAXA_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# vortaxa_folder_sources(target [EXCLUDE file.cpp ...] [SUBDIRS dir ...])
# The one way a folder lists its sources: every *.cpp of the folder (and of
# the given subfolders) goes into target, except the platform files of the
# other platform (*_win.cpp builds only for Windows, *_posix.cpp only
# elsewhere) and the files named after EXCLUDE, such as a program's entry point.
function(vortaxa_folder_sources target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subdir ${ARG_SUBDIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  foreach(name ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  target_sources(${target} PRIVATE ${sources})
endfunction()
