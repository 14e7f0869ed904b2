# GNU MPFR and GMP for the deep engine (vortaxa_multiprecision, an interface
# target). Natively from Debian's packages. Debian has none for mingw-w64, so
# the Windows build fetches their Debian source packages and cross-builds them
# once into the build folder, as DLLs: the programs that use them carry them
# beside themselves, and a user can replace them (their licence, LGPL-3).
add_library(vortaxa_multiprecision INTERFACE)

# vortaxa_beside_multiprecision(target): the DLLs copied beside the program,
# where Windows (and Wine) looks for them first.
function(vortaxa_beside_multiprecision target)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORTAXA_MP_DLLS} $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()

if(NOT WIN32)
  find_path(MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  find_library(MPFR_LIBRARY mpfr REQUIRED)
  find_library(GMP_LIBRARY gmp REQUIRED)
  target_include_directories(vortaxa_multiprecision INTERFACE ${MPFR_INCLUDE_DIR})
  target_link_libraries(vortaxa_multiprecision INTERFACE ${MPFR_LIBRARY} ${GMP_LIBRARY})
  return()
endif()

include(ExternalProject)
set(VORTAXA_MP_JOBS 2 CACHE STRING "Parallel jobs of the GMP and MPFR builds")
set(mp_dir ${CMAKE_BINARY_DIR}/multiprecision)
set(VORTAXA_MP_PREFIX ${mp_dir}/prefix)
set(VORTAXA_MP_SOURCES ${mp_dir}/sources)
find_program(VORTAXA_MAKE make REQUIRED)
# GMP picks its generic x86-64 code for this host (no processor-specific
# assembly), so the DLL runs on any x86-64 machine; MPFR rounds correctly
# either way, so the deep counts match the native build's bit for bit.
set(mp_configure --host=x86_64-w64-mingw32 --prefix=${VORTAXA_MP_PREFIX} --enable-shared
  --disable-static CC=${CMAKE_C_COMPILER} LDFLAGS=-static-libgcc)
set(mp_build ${VORTAXA_MAKE} -j${VORTAXA_MP_JOBS})
# Stripped: the DLLs ship in the zip as they are.
set(mp_install ${VORTAXA_MAKE} install-strip)

ExternalProject_Add(gmp_build
  PREFIX ${mp_dir}/gmp
  SOURCE_DIR ${VORTAXA_MP_SOURCES}/gmp
  DOWNLOAD_COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-mp-sources.sh ${VORTAXA_MP_SOURCES} gmp
  UPDATE_COMMAND "" PATCH_COMMAND ""
  # GMP's build runs a few generators of its own, built for this machine.
  CONFIGURE_COMMAND <SOURCE_DIR>/configure ${mp_configure} CC_FOR_BUILD=cc
  BUILD_COMMAND ${mp_build}
  INSTALL_COMMAND ${mp_install}
  BUILD_BYPRODUCTS ${VORTAXA_MP_PREFIX}/lib/libgmp.dll.a
  LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

ExternalProject_Add(mpfr_build
  DEPENDS gmp_build
  PREFIX ${mp_dir}/mpfr
  SOURCE_DIR ${VORTAXA_MP_SOURCES}/mpfr4
  DOWNLOAD_COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-mp-sources.sh ${VORTAXA_MP_SOURCES} mpfr4
  UPDATE_COMMAND "" PATCH_COMMAND ""
  # Thread-local state, as the renderer's workers call MPFR at once: a cross
  # configure cannot run its check and would otherwise leave it out.
  CONFIGURE_COMMAND <SOURCE_DIR>/configure ${mp_configure} --with-gmp=${VORTAXA_MP_PREFIX}
    --enable-thread-safe
  BUILD_COMMAND ${mp_build}
  INSTALL_COMMAND ${mp_install}
  BUILD_BYPRODUCTS ${VORTAXA_MP_PREFIX}/lib/libmpfr.dll.a
  LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# The imported targets' include folder must exist before the build fills it.
file(MAKE_DIRECTORY ${VORTAXA_MP_PREFIX}/include)
foreach(library gmp mpfr)
  add_library(vortaxa_${library} SHARED IMPORTED)
  set_target_properties(vortaxa_${library} PROPERTIES
    IMPORTED_IMPLIB ${VORTAXA_MP_PREFIX}/lib/lib${library}.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${VORTAXA_MP_PREFIX}/include)
  add_dependencies(vortaxa_${library} ${library}_build)
endforeach()
# The DLL names carry the libraries' interface numbers.
set_target_properties(vortaxa_gmp PROPERTIES
  IMPORTED_LOCATION ${VORTAXA_MP_PREFIX}/bin/libgmp-10.dll)
set_target_properties(vortaxa_mpfr PROPERTIES
  IMPORTED_LOCATION ${VORTAXA_MP_PREFIX}/bin/libmpfr-6.dll)
target_link_libraries(vortaxa_multiprecision INTERFACE vortaxa_mpfr vortaxa_gmp)
# MPFR's thread-local state goes through the toolchain's winpthread DLL
# (libtool links a DLL's dependencies as DLLs), so that one goes beside it too.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE winpthread_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${winpthread_dll}" OR NOT EXISTS "${winpthread_dll}")
  message(FATAL_ERROR "libwinpthread-1.dll not found beside ${CMAKE_C_COMPILER}")
endif()
set(VORTAXA_MP_DLLS ${VORTAXA_MP_PREFIX}/bin/libgmp-10.dll ${VORTAXA_MP_PREFIX}/bin/libmpfr-6.dll
  ${winpthread_dll})
