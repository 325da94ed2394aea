# The Windows flavour looks for its image tool as `magick/magick.exe` in the
# program folder. On this system that place holds a launcher that runs the
# system's ImageMagick with the same arguments, and the limits it runs with
# (policy.xml).
#
#   kozu_ship_magick_launcher(<target> [INSTALL <component>])
# puts the launcher next to the target's program after each build of it, and
# with INSTALL into the installed program folder as well.
set(KOZU_MAGICK_LAUNCHER_SOURCE "${CMAKE_CURRENT_LIST_DIR}/magick-launcher.sh"
    CACHE INTERNAL "The image tool launcher")
set(KOZU_MAGICK_POLICY_SOURCE "${CMAKE_CURRENT_LIST_DIR}/policy.xml"
    CACHE INTERNAL "The image tool's own limits")

function(kozu_ship_magick_launcher target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "INSTALL" "")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/magick"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KOZU_MAGICK_LAUNCHER_SOURCE}"
                "$<TARGET_FILE_DIR:${target}>/magick/magick.exe"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KOZU_MAGICK_POLICY_SOURCE}"
                "$<TARGET_FILE_DIR:${target}>/magick/policy.xml"
        VERBATIM)
    kozu_declare_program_files(${target} magick/magick.exe magick/policy.xml)
    if(arg_INSTALL)
        install(PROGRAMS "${KOZU_MAGICK_LAUNCHER_SOURCE}" DESTINATION magick RENAME magick.exe
                COMPONENT ${arg_INSTALL})
        install(FILES "${KOZU_MAGICK_POLICY_SOURCE}" DESTINATION magick
                COMPONENT ${arg_INSTALL})
    endif()
endfunction()
