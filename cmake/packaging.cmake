# Install rules and packages. Natively: the renderer, its manual page and the
# palettes, as a Debian package (with its copyright file and changelog, its
# debug symbols in a separate -dbgsym package). For Windows: the three
# programs (stripped), the GMP and MPFR DLLs with their licences and sources,
# the palettes, the licence and a short read-me, as a zip.
include(GNUInstallDirs)

set(VORTAXA_PALETTES ${CMAKE_SOURCE_DIR}/palettes/aurora.pal ${CMAKE_SOURCE_DIR}/palettes/candy.pal
  ${CMAKE_SOURCE_DIR}/palettes/ember.pal ${CMAKE_SOURCE_DIR}/palettes/grey.pal
  ${CMAKE_SOURCE_DIR}/palettes/ocean.pal)

set(CPACK_PACKAGE_VENDOR "Kelmor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vortaxa fractal renderer: nine fractal types to BMP and PNG pictures")
set(VORTAXA_MAINTAINER "Vortaxa maintainers <maintainers@users.noreply.c-seed-76e1a4fd.example>")
set(CPACK_PACKAGE_CONTACT ${VORTAXA_MAINTAINER})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  install(TARGETS vortaxa vortaxa-setup vortaxa-render RUNTIME DESTINATION .)
  install(FILES ${VORTAXA_PALETTES} DESTINATION palettes)
  configure_file(${CMAKE_SOURCE_DIR}/docs/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # The renderer's GMP and MPFR (LGPL-3) as the DLLs it loads, which a user may
  # replace, with their licences and the Debian source packages they came from;
  # the mingw-w64 runtime's notices (winpthreads, in every program and DLL).
  install(FILES ${VORTAXA_MP_DLLS} DESTINATION .)
  install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION third-party/mingw-w64)
  set(mp_sources ${VORTAXA_MP_SOURCES})
  install(FILES ${mp_sources}/gmp/COPYING.LESSERv3 ${mp_sources}/gmp/COPYINGv3
    ${mp_sources}/gmp/COPYINGv2 ${mp_sources}/gmp/debian/copyright DESTINATION third-party/gmp)
  install(FILES ${mp_sources}/mpfr4/COPYING.LESSER ${mp_sources}/mpfr4/COPYING
    ${mp_sources}/mpfr4/debian/copyright DESTINATION third-party/mpfr)
  # With how they were built (the LGPL's "scripts to control compilation").
  install(FILES ${CMAKE_SOURCE_DIR}/scripts/fetch-mp-sources.sh
    ${CMAKE_SOURCE_DIR}/cmake/multiprecision.cmake DESTINATION third-party/sources/build)
  install(DIRECTORY ${mp_sources}/ DESTINATION third-party/sources FILES_MATCHING
    PATTERN "gmp_*" PATTERN "mpfr4_*" PATTERN "apt" EXCLUDE PATTERN "gmp" EXCLUDE
    PATTERN "mpfr4" EXCLUDE)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME vortaxa)
  set(CPACK_PACKAGE_FILE_NAME vortaxa-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS vortaxa-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/vortaxa-render.1 ${CMAKE_BINARY_DIR}/vortaxa-render.1 @ONLY)
  # Debian wants the manual page and the changelog compressed, without a
  # time stamp (-n) so that the package is the same from build to build.
  find_program(VORTAXA_GZIP gzip REQUIRED)
  configure_file(${CMAKE_SOURCE_DIR}/docs/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
  foreach(name vortaxa-render.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
      COMMAND ${VORTAXA_GZIP} -9n -c ${CMAKE_BINARY_DIR}/${name} > ${CMAKE_BINARY_DIR}/${name}.gz
      DEPENDS ${CMAKE_BINARY_DIR}/${name})
  endforeach()
  add_custom_target(compressed_docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/vortaxa-render.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/vortaxa-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The licence text as a copyright file's paragraph: indented, blank lines as " .".
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*\n(Permission )" "\\1" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " VORTAXA_LICENSE_TEXT " ${license}")
  configure_file(${CMAKE_SOURCE_DIR}/docs/debian/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vortaxa-render)
  install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
  install(FILES ${VORTAXA_PALETTES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vortaxa/palettes)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${doc_dir})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME vortaxa-render)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/docs/debian/description.txt)
  # Stripped in the package; the symbols go to vortaxa-render-dbgsym (.ddeb).
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  # The zlib, C++ run-time and C library versions, from the binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
