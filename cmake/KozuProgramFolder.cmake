# What the build puts beside a program, as the helpers that put it there
# declare it: their files, by name relative to the program's folder. The
# list does not depend on the generator, whose own files may lie in the same
# folder; the installed program folder is checked against it.
#
#   kozu_declare_program_files(<target> <name>...)
#       the helpers: these files lie beside the target's program.
#   kozu_write_program_files(<target> <file>)
#       writes the program's name and every declared file, one a line, into
#       <file> when the build is generated.
function(kozu_declare_program_files target)
    set_property(TARGET ${target} APPEND PROPERTY KOZU_PROGRAM_FILES ${ARGN})
endfunction()

function(kozu_write_program_files target file)
    set(declared "$<TARGET_PROPERTY:${target},KOZU_PROGRAM_FILES>")
    file(GENERATE OUTPUT "${file}"
        CONTENT "$<TARGET_FILE_NAME:${target}>\n$<JOIN:${declared},\n>\n")
endfunction()
