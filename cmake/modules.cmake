# gauge_module_output(target): turns a SHARED library target into a gauge
# module the simulator loads on every Windows it ran on, Windows 98 and 2000
# up to today's:
#
#   - named NAME.gau, as the simulator's gauge folder expects, no "lib" prefix;
#   - a Windows GUI DLL for subsystem and OS version 4.0;
#   - no C runtime start-up: the module's own DllMain is the entry point. The
#     mingw start-up code brings a TLS directory with callbacks, frame-info
#     registration through LoadLibrary and an atexit table on the heap; a
#     module needs none of it, because all its data is constant-initialised;
#   - only the libraries a module may use, linked statically (libgcc for
#     64-bit division, libmingwex for C99 maths) plus the system DLLs
#     msvcrt, KERNEL32 and USER32. No libstdc++: a module that needs it
#     (heap, exceptions, guarded statics) fails to link;
#   - a fixed preferred base, with relocations, so that it loads at any base.
#
# The link fails with a clear message if a module needs a static
# constructor, a C initialiser, a TLS callback or thread-local data, since
# nothing would run them, or an import that the runtime would have to patch.

# The preferred load address of every gauge module, the usual one for DLLs of
# the simulator's time; the loader moves a module elsewhere when it is taken.
set(GAUGE_MODULE_IMAGE_BASE 0x10000000)

set(GAUGE_MODULE_LINKER_CHECKS ${CMAKE_BINARY_DIR}/gauge_module_checks.ld)
file(CONFIGURE OUTPUT ${GAUGE_MODULE_LINKER_CHECKS} @ONLY CONTENT [[
/* Added to the default linker script of every gauge module. */
ASSERT(___DTOR_LIST__ - ___CTOR_LIST__ == 8,
       "gauge module: static constructors are not allowed (no C runtime start-up runs them)")
ASSERT(___crt_xp_start__ == ___crt_xc_start__,
       "gauge module: C initialisers and TLS callbacks are not allowed (no C runtime start-up runs them)")
ASSERT(___tls_end__ == ___tls_start__,
       "gauge module: thread-local data is not allowed")
]])

function(gauge_module_output target)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".gau")
    target_link_options(${target} PRIVATE
        -static
        -nostartfiles
        -nodefaultlibs
        -Wl,--entry,_DllMain@12
        -Wl,--require-defined,_DllMain@12
        -Wl,--subsystem,windows:4.0
        -Wl,--major-os-version,4,--minor-os-version,0
        -Wl,--image-base,${GAUGE_MODULE_IMAGE_BASE}
        -Wl,--dynamicbase
        -Wl,--disable-auto-import
        -Wl,--disable-runtime-pseudo-reloc
        ${GAUGE_MODULE_LINKER_CHECKS})
    target_link_libraries(${target} PRIVATE
        "$<LINK_GROUP:RESCAN,mingwex,msvcrt,gcc,kernel32,user32>")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${GAUGE_MODULE_LINKER_CHECKS})
endfunction()
