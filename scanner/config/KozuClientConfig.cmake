# The client's two ini files with their shipped defaults. They are copied
# next to a program when it is built, but only when the program's folder has
# none yet: the client writes into them (output folder, last devices, scan
# settings), and a rebuild keeps what it wrote.

set(KOZU_CLIENT_CONFIG_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(KOZU_CLIENT_CONFIG_FILES
    "${CMAKE_CURRENT_LIST_DIR}/kozuScanConfig.ini"
    "${CMAKE_CURRENT_LIST_DIR}/kozuScanSetDefault.ini")

function(kozu_copy_client_config target)
    foreach(file IN LISTS KOZU_CLIENT_CONFIG_FILES)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -DSOURCE=${file} -DDESTINATION=$<TARGET_FILE_DIR:${target}>
                    -P "${KOZU_CLIENT_CONFIG_DIR}/CopyIfMissing.cmake"
            VERBATIM)
    endforeach()
endfunction()
