# GoogleTest from the distribution's source tree, built in each build, and
# gauge_test() to declare a test program.
#
#   gauge_test(NAME hud_frame_tests SOURCES a.cpp b.cpp LIBS hud_logic)
#
# On linux32 every test case becomes its own ctest test; on win32 the program
# runs as one ctest test under Wine (cmake/wine-run.sh, with a prefix inside
# the build tree).
enable_testing()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

if(WIN32)
    set(GAUGE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine-run @ONLY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

function(gauge_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main gauge_interface ${T_LIBS})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(WIN32)
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
endfunction()

# gauge_module_paths(target): gives a win32 test program the Wine paths of
# the built modules as QELMORA_GAU and TOVIK_GAU, and builds them first.
function(gauge_module_paths target)
    foreach(module qelmora tovik)
        if(TARGET ${module})
            string(TOUPPER ${module} upper)
            target_compile_definitions(${target} PRIVATE
                ${upper}_GAU="Z:$<TARGET_FILE:${module}>")
            add_dependencies(${target} ${module})
        endif()
    endforeach()
endfunction()
