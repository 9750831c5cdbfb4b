# The test build: 32-bit Linux with AddressSanitizer and UndefinedBehaviorSanitizer.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(GAUGE_SANITIZE "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(CMAKE_CXX_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32 ${GAUGE_SANITIZE}")
set(GAUGE_BUILD linux32)
