# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, below the prefix (/usr/local unless told, /usr for the
# Debian package):
#   bin/vantrel                      the program
#   lib/vantrel/libsgopt.so.*        its optimised routine library, found through a RUNPATH
#                                    relative to the program ($ORIGIN), so the tree can move
#   share/vantrel/                   help pages, examples with their samples, VSTplugins; the
#                                    program finds them as ../share/vantrel from its own folder
#   share/applications, mime, icons, metainfo, man/man1
#                                    what the desktop and `man` read
# No installed file names the build tree.

set(VANTREL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vantrel)
set(VANTREL_DATADIR ${CMAKE_INSTALL_DATADIR}/vantrel)
set(VANTREL_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)

file(RELATIVE_PATH bin_to_private_libs ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/vantrel)
set_target_properties(vantrel PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_private_libs}")
install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS sgopt LIBRARY DESTINATION ${VANTREL_PRIVATE_LIBDIR} NAMELINK_SKIP)

# The program's own files, laid out under share/vantrel as they are beside the program in the
# build tree.
install(DIRECTORY ${VANTREL_HELP_DIR}/ DESTINATION ${VANTREL_DATADIR}/help
        FILES_MATCHING PATTERN "*.html" PATTERN "*.css")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${VANTREL_DATADIR}/examples)
if(EXISTS ${PROJECT_SOURCE_DIR}/VSTplugins)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/VSTplugins/ DESTINATION ${VANTREL_DATADIR}/VSTplugins
          USE_SOURCE_PERMISSIONS)
endif()

# The desktop's files: entry, document type, icons, software-centre description.
install(FILES ${VANTREL_DATA_SOURCE}/${VANTREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTREL_DATA_SOURCE}/vantrel.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${VANTREL_DATA_SOURCE}/${VANTREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANTREL_DATA_SOURCE}/icons/vantrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VANTREL_DATA_SOURCE}/icons/application-x-vantrel-document.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
foreach(size ${VANTREL_ICON_SIZES})
  install(FILES ${VANTREL_DATA_SOURCE}/icons/hicolor/${size}x${size}/vantrel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, with the version and the folders of this installation.
set(VANTREL_MAN_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/vantrel)
configure_file(${VANTREL_DATA_SOURCE}/vantrel.1.in ${PROJECT_BINARY_DIR}/data/vantrel.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/vantrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Installed straight onto a system (not into a staging folder for a package, whose manager
# runs these itself), the desktop's caches learn of the type, the entry and the icon.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    foreach(tool_and_dir "update-mime-database;mime" "update-desktop-database;applications"
                         "gtk-update-icon-cache;icons/hicolor")
      list(GET tool_and_dir 0 tool)
      list(GET tool_and_dir 1 dir)
      unset(found_tool)
      unset(found_tool CACHE)
      find_program(found_tool ${tool})
      if(found_tool AND EXISTS "${CMAKE_INSTALL_PREFIX}/share/${dir}")
        execute_process(COMMAND ${found_tool} "${CMAKE_INSTALL_PREFIX}/share/${dir}"
                        OUTPUT_QUIET ERROR_QUIET)
      endif()
    endforeach()
  endif()
]])

# The PNG sizes of the application icon are made from its SVG and kept in the repository, so
# the build needs no SVG renderer; `cmake --build --target vantrel_icons` makes them again
# after the drawing changed (rsvg-convert, from librsvg2-bin).
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_commands)
  foreach(size ${VANTREL_ICON_SIZES})
    list(APPEND icon_commands
         COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${VANTREL_DATA_SOURCE}/icons/vantrel.svg
                 -o ${VANTREL_DATA_SOURCE}/icons/hicolor/${size}x${size}/vantrel.png)
  endforeach()
  add_custom_target(vantrel_icons ${icon_commands} VERBATIM)
endif()
