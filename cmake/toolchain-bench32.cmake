# The benchmark build: 32-bit Linux like linux32, but without sanitizers and
# optimised as shipped code is (-O2), so that what it measures is the code
# itself. Only the targets under bench/ are built in it.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Not position-independent, as the shipped modules are not: a 32-bit x86
# position-independent build (the compiler's default here) finds its data
# through a register it sets up in nearly every function, which the
# modules' small callbacks would pay and the shipped DLLs do not.
set(CMAKE_C_FLAGS_INIT "-m32 -fno-pie")
set(CMAKE_CXX_FLAGS_INIT "-m32 -fno-pie")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -no-pie")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
# -O2 with debug information, so that callgrind can name every function.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO_INIT "-O2 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-O2 -g -DNDEBUG")
set(GAUGE_BUILD bench32)
