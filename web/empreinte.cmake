# Writes the page's service worker into the page's folder with the names of
# every other file there and a fingerprint of their bytes: a build that
# changes any of them changes the worker, which the browser then installs
# again. Run by the build once the modules are linked, and by the offline
# test on a copy of the page:
#   cmake -DPAGE=<the page's folder> -DMODELE=<web/hors-ligne.js> -P empreinte.cmake
if(NOT IS_DIRECTORY "${PAGE}" OR NOT EXISTS "${MODELE}")
  message(FATAL_ERROR "usage: cmake -DPAGE=<the page's folder> -DMODELE=<web/hors-ligne.js> -P empreinte.cmake")
endif()
get_filename_component(travailleur "${MODELE}" NAME)
file(GLOB_RECURSE fichiers LIST_DIRECTORIES false RELATIVE "${PAGE}" "${PAGE}/*")
list(REMOVE_ITEM fichiers "${travailleur}")
list(SORT fichiers)
# Names with the bytes: a file renamed is a new build too. './' is the page
# as its address names it, without index.html.
set(sommes "")
set(FICHIERS "'./'")
foreach(f IN LISTS fichiers)
  file(SHA256 "${PAGE}/${f}" somme)
  string(APPEND sommes "${somme}  ${f}\n")
  string(APPEND FICHIERS ", '${f}'")
endforeach()
string(SHA256 EMPREINTE "${sommes}")
string(SUBSTRING "${EMPREINTE}" 0 16 EMPREINTE)
configure_file("${MODELE}" "${PAGE}/${travailleur}" @ONLY)
