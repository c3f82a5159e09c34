# Cross-compiling for 64-bit ARM Linux with Debian's aarch64-linux-gnu
# toolchain (crossbuild-essential-arm64) against a sysroot made by unpacking
# the arm64 builds of the libraries (scripts/test-arm64.sh makes one in
# build-arm64/sysroot). The C library and libstdc++ are the toolchain's own;
# the sysroot supplies everything else. Programs run under qemu-aarch64.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DBUBBLES_ARM64_SYSROOT=/path/to/sysroot -DBUBBLES_HOST_TOOLS=/path/to/native/build
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT BUBBLES_ARM64_SYSROOT AND DEFINED ENV{BUBBLES_ARM64_SYSROOT})
  set(BUBBLES_ARM64_SYSROOT "$ENV{BUBBLES_ARM64_SYSROOT}")
endif()
if(NOT BUBBLES_ARM64_SYSROOT)
  set(BUBBLES_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm64/sysroot")
endif()
get_filename_component(BUBBLES_ARM64_SYSROOT "${BUBBLES_ARM64_SYSROOT}" ABSOLUTE)
if(NOT EXISTS "${BUBBLES_ARM64_SYSROOT}/usr/include")
  message(FATAL_ERROR "no arm64 sysroot at ${BUBBLES_ARM64_SYSROOT} (scripts/test-arm64.sh makes it)")
endif()
set(BUBBLES_ARM64_SYSROOT "${BUBBLES_ARM64_SYSROOT}" CACHE PATH "Unpacked arm64 libraries" FORCE)
# try_compile projects see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BUBBLES_ARM64_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(_sr "${BUBBLES_ARM64_SYSROOT}")
set(_multi "${CMAKE_LIBRARY_ARCHITECTURE}")
# Headers after the toolchain's own, so its C library's always win.
set(_inc "-idirafter ${_sr}/usr/include/${_multi} -idirafter ${_sr}/usr/include")
set(CMAKE_C_FLAGS_INIT "${_inc}")
set(CMAKE_CXX_FLAGS_INIT "${_inc}")
# The libraries' own dependencies are found in the sysroot at link time
# (libpulse's runpath names a folder of its own).
set(_link "-L${_sr}/usr/lib/${_multi} -L${_sr}/lib/${_multi}")
foreach(_dir usr/lib/${_multi} lib/${_multi} usr/lib/${_multi}/pulseaudio)
  string(APPEND _link " -Wl,-rpath-link,${_sr}/${_dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link}")

# Libraries, headers and CMake packages from the sysroot (and the toolchain's
# own directory); programs (pkg-config, javac) from the host.
set(CMAKE_FIND_ROOT_PATH "${_sr}" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${_sr}")
set(ENV{PKG_CONFIG_LIBDIR} "${_sr}/usr/lib/${_multi}/pkgconfig:${_sr}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Tests, test discovery and the tools' runs go through qemu with the sysroot
# as its library prefix.
find_program(BUBBLES_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${BUBBLES_QEMU_AARCH64};-L;${_sr}")
