# The libraries the tests preload into the programs they run: the window
# tests' hooks into the demo (demo/cale.c), and a failing fsync for
# feu-film. Built by the test tree, and by a cross build whose programs the
# native test tree runs (FEU_CALES: the arm64 preset).
add_library(cale MODULE ${CMAKE_CURRENT_LIST_DIR}/demo/cale.c)
target_include_directories(cale PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(cale PRIVATE -std=c11)
target_link_libraries(cale PRIVATE PkgConfig::ALLEGRO ${CMAKE_DL_LIBS})

add_library(fsync_rate MODULE ${CMAKE_CURRENT_LIST_DIR}/film/fsync_rate.c)
target_compile_options(fsync_rate PRIVATE -std=c11)
