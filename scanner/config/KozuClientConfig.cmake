# The client's two ini files with their shipped defaults. They are copied
# next to a program when it is built, and into the program folder when it is
# installed, but only when the folder has none yet: the client writes into
# them (output folder, last devices, scan settings, the connection choice),
# and a rebuild or a new install keeps what it wrote.

set(KOZU_CLIENT_CONFIG_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(KOZU_CLIENT_CONFIG_FILES
    "${CMAKE_CURRENT_LIST_DIR}/kozuScanConfig.ini"
    "${CMAKE_CURRENT_LIST_DIR}/kozuScanSetDefault.ini")

# kozu_copy_client_config(<target> [INSTALL <component>]): with INSTALL the
# files are also installed into the program folder by the same rule, so that
# an install keeps the settings a user changed there.
function(kozu_copy_client_config target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "INSTALL" "")
    foreach(file IN LISTS KOZU_CLIENT_CONFIG_FILES)
        get_filename_component(name "${file}" NAME)
        kozu_declare_program_files(${target} ${name})
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -DSOURCE=${file} -DDESTINATION=$<TARGET_FILE_DIR:${target}>
                    -P "${KOZU_CLIENT_CONFIG_DIR}/CopyIfMissing.cmake"
            VERBATIM)
        if(arg_INSTALL)
            install(CODE "set(SOURCE \"${file}\")
                set(DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
                include(\"${KOZU_CLIENT_CONFIG_DIR}/CopyIfMissing.cmake\")"
                COMPONENT ${arg_INSTALL})
        endif()
    endforeach()
endfunction()
