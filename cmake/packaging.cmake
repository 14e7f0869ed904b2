# Install rules and packages. Natively: the renderer, its manual page and the
# palettes, as a Debian package. For Windows: the three programs, the palettes
# and a short read-me, as a zip.
include(GNUInstallDirs)

set(VORTAXA_PALETTES ${CMAKE_SOURCE_DIR}/palettes/aurora.pal ${CMAKE_SOURCE_DIR}/palettes/candy.pal
  ${CMAKE_SOURCE_DIR}/palettes/ember.pal ${CMAKE_SOURCE_DIR}/palettes/grey.pal
  ${CMAKE_SOURCE_DIR}/palettes/ocean.pal)

set(CPACK_PACKAGE_VENDOR "Kelmor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vortaxa fractal renderer: nine fractal types to BMP and PNG pictures")
set(CPACK_PACKAGE_CONTACT "Vortaxa developers <vortaxa@localhost>")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  install(TARGETS vortaxa vortaxa-setup vortaxa-render RUNTIME DESTINATION .)
  install(FILES ${VORTAXA_PALETTES} DESTINATION palettes)
  configure_file(${CMAKE_SOURCE_DIR}/docs/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME vortaxa)
  set(CPACK_PACKAGE_FILE_NAME vortaxa-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(TARGETS vortaxa-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/vortaxa-render.1 ${CMAKE_BINARY_DIR}/vortaxa-render.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/vortaxa-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VORTAXA_PALETTES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vortaxa/palettes)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME vortaxa-render)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The libpng, C++ run-time and C library versions, from the binary.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
