# Allegro 4.4 for Windows, built static with the same toolchain: Debian's
# source tarball, which the set-up fetched beside its .dsc into
# FEU_WINDOWS_SORTIE (sh scripts/windows.sh --preparer), checked against the
# .dsc's sum, mended by windows/patches and installed into
# FEU_ALLEGRO_WINDOWS. Its stamps build it again when the tarball, a patch,
# the toolchain or the compiler changed, and only then: from a fresh
# unpacking, in an empty build folder.
include(ExternalProject)
set(version_allegro 4.4.3.1)
file(GLOB dsc "${FEU_WINDOWS_SORTIE}/allegro4.4_*.dsc")
if(NOT dsc)
  message(FATAL_ERROR "No Allegro source checked against its .dsc in ${FEU_WINDOWS_SORTIE}: "
    "sh scripts/windows.sh --preparer fetches it")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dsc})
string(REPLACE "." "\\." motif "allegro4.4_${version_allegro}.orig.tar.")
# The .dsc gives the tarball's MD5, SHA-1 and SHA-256: the 64 digits.
file(STRINGS ${dsc} lignes REGEX "^ [0-9a-f]+ [0-9]+ ${motif}[a-z0-9]+$")
set(sha256)
foreach(ligne IN LISTS lignes)
  string(REGEX REPLACE "^ ([0-9a-f]+) [0-9]+ (.*)$" "\\1" somme "${ligne}")
  string(LENGTH "${somme}" n)
  if(n EQUAL 64)
    set(sha256 ${somme})
    string(REGEX REPLACE "^ ([0-9a-f]+) [0-9]+ (.*)$" "\\2" tarball "${ligne}")
  endif()
endforeach()
if(NOT sha256)
  message(FATAL_ERROR "${dsc} names no orig tarball of Allegro ${version_allegro}, which the patches are made for")
endif()

file(GLOB patches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/windows/patches/*.patch)
list(SORT patches)
# Each step says what it does into FEU_WINDOWS_SORTIE/journal/, and one
# line naming it if it fails.
set(journal ${FEU_WINDOWS_SORTIE}/journal)
set(etape sh ${PROJECT_SOURCE_DIR}/scripts/etapes/etape.sh windows ${journal})
set(rapiecage ${CMAKE_COMMAND} -E rm -rf <BINARY_DIR> <INSTALL_DIR> COMMAND ${CMAKE_COMMAND} -E make_directory <BINARY_DIR>)
foreach(p IN LISTS patches)
  get_filename_component(n ${p} NAME_WE)
  list(APPEND rapiecage COMMAND ${etape} patch-${n} "applying windows/patches/${n}.patch to Allegro's source"
    patch -d <SOURCE_DIR> -p1 --forward --batch --fuzz=0 -i ${p})
endforeach()
ExternalProject_Add(allegro
  URL ${FEU_WINDOWS_SORTIE}/${tarball}
  URL_HASH SHA256=${sha256}
  DOWNLOAD_EXTRACT_TIMESTAMP FALSE
  INSTALL_DIR ${FEU_ALLEGRO_WINDOWS}
  PATCH_COMMAND ${rapiecage}
  CONFIGURE_COMMAND ${etape} allegro-cmake "configuring Allegro" ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_BUILD_TYPE=Release -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TESTS=OFF -DWANT_TOOLS=OFF
    -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF
  BUILD_COMMAND ${etape} allegro "building Allegro" $(MAKE) -C <BINARY_DIR>
  INSTALL_COMMAND ${etape} allegro-installation "installing Allegro into ${FEU_ALLEGRO_WINDOWS}"
    ${CMAKE_COMMAND} --install <BINARY_DIR>
  BUILD_BYPRODUCTS ${FEU_ALLEGRO_WINDOWS}/lib/liballeg.a)
# A new patch, toolchain, compiler or recipe unpacks the source again, which
# starts every step after it afresh.
ExternalProject_Add_StepDependencies(allegro download ${patches} ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_C_COMPILER}
  ${CMAKE_CURRENT_LIST_FILE})
# Its headers' folder must be there for the targets that name it.
file(MAKE_DIRECTORY ${FEU_ALLEGRO_WINDOWS}/include)
