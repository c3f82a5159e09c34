# The Debian package: `cpack -G DEB` in a build directory (a Release build is
# the one to ship) makes bubbles_<version>_<arch>.deb from the install rules
# (cmake/Install.cmake), installed under /usr, for `apt install ./bubbles_*.deb`.
# The library dependencies are read off the binary by dpkg-shlibdeps.
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/debian/changelog @ONLY)
file(COPY ${CMAKE_SOURCE_DIR}/dist/debian/copyright DESTINATION ${CMAKE_BINARY_DIR}/dist/debian)
install(CODE "set(BUBBLES_DIST_DIR \"${CMAKE_BINARY_DIR}/dist\")\nset(BUBBLES_MANDIR \"${CMAKE_INSTALL_MANDIR}\")\nset(BUBBLES_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/DebianLayout.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bubbles)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Bubbles developers <bubbles@bubbles.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level-based bubble shooter")
set(CPACK_PACKAGE_DESCRIPTION
    "A cannon at the bottom fires coloured bubbles up into a board that hangs
from the top; groups of three or more of one colour burst, and bubbles cut
off from the top fall through bumpers into scoring containers. A world map
of 120 levels with stars and best scores, special bubbles, props, a
tutorial, music and sound, in Chinese and English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BUBBLES_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES "BUBBLES_DEBIAN_PACKAGE=TRUE")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
