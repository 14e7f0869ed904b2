# GoogleTest from Debian's source package, built with the project's flags so
# that sanitizer and cross builds get a matching copy.
if(NOT TARGET gtest)
  set(VORTAXA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VORTAXA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(VORTAXA_SANITIZE STREQUAL "thread")
    target_compile_options(gtest PRIVATE -fsanitize=thread)
    target_compile_options(gtest_main PRIVATE -fsanitize=thread)
  elseif(VORTAXA_SANITIZE STREQUAL "address")
    target_compile_options(gtest PRIVATE -fsanitize=address,undefined)
    target_compile_options(gtest_main PRIVATE -fsanitize=address,undefined)
  endif()
endif()

include(GoogleTest)

# vortaxa_add_test(name SOURCES a.cpp b.cpp [LIBS x y])
# One test binary per call. Natively CTest runs each case on its own, named
# "name:suite.case", so that a failure names its case. Under Wine the binary
# runs whole: listing its cases would start Wine once more for every build.
function(vortaxa_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(VORTAXA_SANITIZE)
    # The sanitizers' options, built in so that every way of running a test
    # uses them: leaks fail the run, and so does the first race.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
  endif()
  vortaxa_target_defaults(${name})
  vortaxa_static_windows(${name})
  target_link_libraries(${name} PRIVATE vortaxa_core vortaxa_test_support gtest ${ARG_LIBS})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${name} TEST_PREFIX "${name}:" PROPERTIES TIMEOUT 600)
  endif()
endfunction()
