# The fuzzing build: 32-bit Linux, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Only the module logic, the panel's portable
# parts and the fuzz targets are built (GAUGE_FUZZ); no GoogleTest programs
# and nothing Windows-only.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(GAUGE_SANITIZE "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(CMAKE_CXX_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -fsanitize=address,undefined")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32 -fsanitize=address,undefined")
set(GAUGE_BUILD fuzz32)
set(GAUGE_FUZZ ON CACHE BOOL "Build only the module logic, the engine, the panel's portable parts and the fuzz targets" FORCE)
