# Run at the end of `cmake --install` when CPack makes the Debian package
# (BUBBLES_DEBIAN_PACKAGE, see cmake/Package.cmake): the manual page and the
# changelog compressed as Debian's policy wants, the copyright file, and the
# program in the games folder.
# A plain `cmake --install` leaves the layout as it is.
if(NOT BUBBLES_DEBIAN_PACKAGE)
  return()
endif()
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# A game's program goes to /usr/games; the menu entry names it there, so it
# starts whether or not /usr/games is on the session's PATH. The binary
# finds /usr/share/bubbles from /usr/games as it does from /usr/bin.
file(MAKE_DIRECTORY "${_root}/games")
file(RENAME "${_root}/${BUBBLES_BINDIR}/bubbles" "${_root}/games/bubbles")
file(GLOB _left "${_root}/${BUBBLES_BINDIR}/*")
if(NOT _left)
  file(REMOVE_RECURSE "${_root}/${BUBBLES_BINDIR}")
endif()
file(GLOB _entries "${_root}/share/applications/*.desktop")
foreach(_entry ${_entries})
  file(READ "${_entry}" _text)
  string(REGEX REPLACE "\nExec=bubbles" "\nExec=${CMAKE_INSTALL_PREFIX}/games/bubbles" _text "${_text}")
  file(WRITE "${_entry}" "${_text}")
endforeach()
set(_doc "${_root}/share/doc/bubbles")
file(MAKE_DIRECTORY "${_doc}")
file(COPY_FILE "${BUBBLES_DIST_DIR}/debian/copyright" "${_doc}/copyright")
file(COPY_FILE "${BUBBLES_DIST_DIR}/debian/changelog" "${_doc}/changelog")
foreach(_file "${_root}/${BUBBLES_MANDIR}/man6/bubbles.6" "${_doc}/changelog")
  # -n: no name or time stamp inside, so the same build makes the same package.
  execute_process(COMMAND gzip -9nf "${_file}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip ${_file} failed")
  endif()
endforeach()
