# The Debian package: `cpack -G DEB` in a build configured for the games
# layout (scripts/package.sh does both). Its dependencies are found by
# dpkg-shlibdeps from the libraries the programs link.
set(CPACK_PACKAGE_NAME pelkaronde)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The PELKARONDE developers")
set(CPACK_PACKAGE_CONTACT "The PELKARONDE developers <pelkaronde@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pipe-laying puzzle game in CGA colours")
set(CPACK_PACKAGE_DESCRIPTION
    "Lay pipes from a queue on a grid of 12 by 8 cells with the mouse before\n"
    "the liquid starts to run, then keep it running for as long as you can.\n"
    "A faithful re-creation of a DOS-era game: CGA graphics, PC-speaker\n"
    "tunes and a table of the five best games.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
