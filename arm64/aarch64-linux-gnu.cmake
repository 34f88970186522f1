# Cross-building for 64-bit ARM Linux (Raspberry Pi OS on a Pi 3, 4 or 5)
# with Debian's cross compiler, which brings its own C and C++ libraries.
# Without FEU_SYSROOT, only what needs no library of the target builds (the
# fade's checker); with it, a tree of arm64 packages that scripts/arm64.sh
# unpacks, the whole project against them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Read again for each try_compile, which must see the same tree.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FEU_SYSROOT)

# Headers and libraries from the cross tree only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(FEU_SYSROOT)
  if(NOT EXISTS "${FEU_SYSROOT}/usr/include/allegro.h")
    message(FATAL_ERROR "No arm64 tree in '${FEU_SYSROOT}': sh scripts/arm64.sh --preparer fetches it")
  endif()
  set(CMAKE_SYSROOT "${FEU_SYSROOT}")
  # The host's pkg-config, reading the tree's .pc files only, their paths
  # moved into the tree. Debian has no aarch64-linux-gnu-pkg-config
  # without the arm64 packages installed, which this build does not do.
  set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config" FORCE)
  set(ENV{PKG_CONFIG_LIBDIR}
    "${FEU_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${FEU_SYSROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${FEU_SYSROOT}")
  set(ENV{PKG_CONFIG_PATH} "")
  # Its programs run here under qemu, with the tree's loader and libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${FEU_SYSROOT}")
else()
  # Its programs run here under qemu, with the cross tree's loader.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
endif()
