# Leaves in the page's folder only the files the build's list names: a file
# it no longer makes, or one put there by hand, would be served and kept by
# the worker. When anything goes, the worker goes too, for it named the
# files: the build then writes it again. Run by the build once the
# modules are linked:
#   cmake -DPAGE=<the page's folder> -DLISTE=<the list, a name a line> -DTRAVAILLEUR=hors-ligne.js -P menage.cmake
#
# It deletes whatever the list does not name, so it first makes sure that
# PAGE is a page's folder: an absolute path to a folder that holds the
# modules the list names, which the build has just linked there. Anything
# else, an empty PAGE above all (whose pattern would be "/*"), stops it
# before it removes a thing.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${LISTE}" OR IS_DIRECTORY "${LISTE}" OR "${TRAVAILLEUR}" STREQUAL "")
  message(FATAL_ERROR "usage: cmake -DPAGE=<the page's folder> -DLISTE=<the list> -DTRAVAILLEUR=<the worker's name> -P menage.cmake")
endif()
file(STRINGS "${LISTE}" noms)
set(modules ${noms})
list(FILTER modules INCLUDE REGEX "\\.wasm$")
if("${PAGE}" STREQUAL "")
  set(refus "PAGE is empty")
elseif(NOT IS_ABSOLUTE "${PAGE}")
  set(refus "PAGE '${PAGE}' is not an absolute path")
elseif(NOT IS_DIRECTORY "${PAGE}")
  set(refus "PAGE '${PAGE}' is not a folder")
elseif(NOT modules)
  set(refus "${LISTE} names no module, which would tell the page's folder")
else()
  set(refus)
  foreach(m IN LISTS modules)
    if(NOT EXISTS "${PAGE}/${m}" OR IS_DIRECTORY "${PAGE}/${m}")
      set(refus "'${PAGE}' is not the page's folder: it holds no ${m}")
      break()
    endif()
  endforeach()
endif()
if(refus)
  message(FATAL_ERROR "menage.cmake: ${refus}; nothing removed")
endif()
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
