# Whether a program is a 64-bit ELF for aarch64, by its header: one built
# for this machine would be taken by the next build for done, and run by
# the tests under qemu. If it is not, it goes, and this fails saying what
# it is.
#   cmake -DPROGRAMME=<the program> -P machine.cmake
file(READ "${PROGRAMME}" tete LIMIT 20 HEX)
string(SUBSTRING "${tete}" 0 10 magie)
string(LENGTH "${tete}" n)
set(machine "")
if(n EQUAL 40)
  string(SUBSTRING "${tete}" 36 4 machine)
endif()
message("${PROGRAMME}: ELF header ${magie}, machine ${machine} (aarch64: 7f454c4602, b700)")
if(NOT magie STREQUAL "7f454c4602" OR NOT machine STREQUAL "b700")
  file(REMOVE "${PROGRAMME}")
  message(FATAL_ERROR "${PROGRAMME} is not a 64-bit ELF for aarch64: removed")
endif()
