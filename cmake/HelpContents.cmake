# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=<help sources> -DOUTPUT=<contents.html> -P HelpContents.cmake
# Writes the help's contents page from contents.html.in: the list of contraption pages is made
# from the pages themselves (every 1000-series page, by its heading, in alphabetical order), so a
# kind's page appears in the contents as soon as it exists.
file(GLOB pages ${SOURCE_DIR}/1[0-9][0-9][0-9].html)
set(entries)
foreach(page ${pages})
  file(READ ${page} text)
  if(NOT text MATCHES "<h1>([^<]+)</h1>")
    message(FATAL_ERROR "${page} has no <h1> heading for the contents")
  endif()
  set(heading "${CMAKE_MATCH_1}")
  get_filename_component(name ${page} NAME)
  # The tab keeps a heading that begins another ahead of it; it never stands in a heading.
  list(APPEND entries "${heading}\t${name}")
endforeach()
list(SORT entries CASE INSENSITIVE)
set(CONTRAPTION_PAGES "")
foreach(entry ${entries})
  string(REPLACE "\t" ";" parts "${entry}")
  list(GET parts 0 heading)
  list(GET parts 1 name)
  string(APPEND CONTRAPTION_PAGES "<li><a href=\"${name}\">${heading}</a></li>\n")
endforeach()
configure_file(${SOURCE_DIR}/contents.html.in ${OUTPUT} @ONLY)
