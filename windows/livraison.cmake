# What ships, in FEU_WINDOWS_SORTIE: feu.exe and feu.scr without their
# symbol tables (0.9 MB, not 1.5), stripped again only when linked again;
# the zip and SHA256SUMS made again only when what goes into them changed
# (scripts/etapes/zip.sh).
#
# Built twice from the same commit, they are the same to the byte: the
# linker's time in feu.exe and feu.scr is SOURCE_DATE_EPOCH, by default the
# last commit's (a commit configures again, and links them again), or
# without git the date of debian/changelog's top entry; the zip's times are
# feu.exe's.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoque $ENV{SOURCE_DATE_EPOCH})
else()
  find_program(GIT git)
  set(epoque)
  if(GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE epoque OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} rev-parse --path-format=absolute --git-path logs/HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE historique OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${historique}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${historique})
    endif()
  endif()
  if(NOT epoque)
    file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" signature "${signature}")
    execute_process(COMMAND date -d "${signature}" +%s OUTPUT_VARIABLE epoque OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
if(NOT epoque MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No time for the programs: no git, no date in debian/changelog's top entry: set SOURCE_DATE_EPOCH")
endif()
# The linker and strip both write the time.
set(a_l_heure ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoque})
set_target_properties(feu feu-scr PROPERTIES CXX_LINKER_LAUNCHER "${a_l_heure}")

set(livres)
foreach(cible feu feu-scr)
  get_target_property(nom ${cible} OUTPUT_NAME)
  get_target_property(suffixe ${cible} SUFFIX)
  if(NOT nom)
    set(nom ${cible})
  endif()
  if(NOT suffixe)
    set(suffixe ${CMAKE_EXECUTABLE_SUFFIX})
  endif()
  add_custom_command(OUTPUT ${FEU_WINDOWS_SORTIE}/${nom}${suffixe}
    COMMAND ${a_l_heure} ${CMAKE_STRIP} -o ${FEU_WINDOWS_SORTIE}/${nom}${suffixe} $<TARGET_FILE:${cible}>
    DEPENDS ${cible}
    COMMENT "Stripping ${nom}${suffixe} into ${FEU_WINDOWS_SORTIE}")
  list(APPEND livres ${FEU_WINDOWS_SORTIE}/${nom}${suffixe})
endforeach()

set(zip ${FEU_WINDOWS_SORTIE}/feu-${PROJECT_VERSION}-windows-x86_64.zip)
add_custom_command(OUTPUT ${zip} ${FEU_WINDOWS_SORTIE}/SHA256SUMS
  COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/etapes/etape.sh windows ${FEU_WINDOWS_SORTIE}/journal zip "packing ${zip}"
    sh ${PROJECT_SOURCE_DIR}/scripts/etapes/zip.sh ${FEU_WINDOWS_SORTIE} ${PROJECT_VERSION} ${version_allegro}
  DEPENDS ${livres} ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/windows/LISEZMOI.txt
    ${PROJECT_SOURCE_DIR}/scripts/etapes/zip.sh ${PROJECT_SOURCE_DIR}/scripts/etapes/licence.sh
    /usr/share/doc/liballegro4.4/copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright
    /usr/share/doc/gcc-mingw-w64-x86-64-win32/copyright
  COMMENT "Packing ${zip}")
add_custom_target(zip ALL DEPENDS ${zip} ${FEU_WINDOWS_SORTIE}/SHA256SUMS)
