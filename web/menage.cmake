# Leaves in the page's folder only the files the build's list names: a file
# it no longer makes, or one put there by hand, would be served and kept by
# the worker. When anything goes, the worker goes too, for it named the
# files: the build then writes it again. Run by every build, once the
# modules are linked:
#   cmake -DPAGE=<the page's folder> -DLISTE=<the list, a name a line> -DTRAVAILLEUR=hors-ligne.js -P menage.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${PAGE}" OR NOT EXISTS "${LISTE}" OR NOT TRAVAILLEUR)
  message(FATAL_ERROR "usage: cmake -DPAGE=<the page's folder> -DLISTE=<the list> -DTRAVAILLEUR=<the worker's name> -P menage.cmake")
endif()
file(STRINGS "${LISTE}" noms)
file(GLOB presents LIST_DIRECTORIES true RELATIVE "${PAGE}" "${PAGE}/*")
set(partis)
foreach(f IN LISTS presents)
  if(NOT f IN_LIST noms)
    file(REMOVE_RECURSE "${PAGE}/${f}")
    list(APPEND partis "${f}")
  endif()
endforeach()
if(partis)
  file(REMOVE "${PAGE}/${TRAVAILLEUR}")
  list(JOIN partis ", " partis)
  message(STATUS "Not in the page any more, removed from ${PAGE}: ${partis}")
endif()
