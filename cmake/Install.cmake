# The installed layout of a packaged game:
#   bin/bubbles, share/bubbles/ (the generated assets), the menu entry, the
#   AppStream metainfo, the hicolor icons and the manual page.
# The binary finds share/bubbles from its own place, so any prefix works.
include(GNUInstallDirs)

set(BUBBLES_APP_ID "io.bubbles.Bubbles" CACHE STRING "Reverse-DNS id of the desktop entry and metainfo")
set(BUBBLES_HOMEPAGE "https://bubbles.example" CACHE STRING "Home page named by the metainfo (screenshots live under it)")

set(_dist ${CMAKE_BINARY_DIR}/dist)
set(BUBBLES_ICON_SIZES 32 48 64 128 256)
set(_icons "")
foreach(size ${BUBBLES_ICON_SIZES})
  list(APPEND _icons ${_dist}/icons/bubbles-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${_icons}
  COMMAND ${BUBBLES_ASSETGEN} --desktop --out ${_dist}
  DEPENDS bubbles-assetgen
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(bubbles_desktop_icons ALL DEPENDS ${_icons})
configure_file(${CMAKE_SOURCE_DIR}/dist/bubbles.desktop.in ${_dist}/${BUBBLES_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/bubbles.metainfo.xml.in ${_dist}/${BUBBLES_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/bubbles.6.in ${_dist}/bubbles.6 @ONLY)

install(TARGETS bubbles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bubbles)
install(FILES ${_dist}/${BUBBLES_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_dist}/${BUBBLES_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_dist}/bubbles.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${BUBBLES_ICON_SIZES})
  install(FILES ${_dist}/icons/bubbles-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BUBBLES_APP_ID}.png)
endforeach()
