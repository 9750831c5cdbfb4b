# gauge_module_output(target): names a module library NAME.gau, as the
# simulator's gauge folder expects, with no "lib" prefix.
function(gauge_module_output target)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".gau")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
