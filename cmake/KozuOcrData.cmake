# The character-recognition engine's files that the Linux client reads from
# its own folder: the simplified-Chinese language data and the PDF
# renderer's glyph-less font. Both come from the engine's Debian packages
# (scripts/install-deps.sh installs them).

find_path(KOZU_TESSDATA_DIR
    NAMES chi_sim.traineddata
    PATHS /usr/share/tesseract-ocr/5/tessdata /usr/share/tesseract-ocr/4.00/tessdata
          /usr/share/tessdata
    NO_DEFAULT_PATH)
if(NOT KOZU_TESSDATA_DIR OR NOT EXISTS "${KOZU_TESSDATA_DIR}/pdf.ttf")
    message(FATAL_ERROR "The simplified-Chinese OCR data (chi_sim.traineddata) and pdf.ttf were "
                        "not found: run scripts/install-deps.sh")
endif()
# Puts the OCR data next to `target`, where the engine looks for it; with
# INSTALL <component> also into the installed program folder.
function(kozu_copy_ocr_data target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "INSTALL" "")
    set(ocr_data_files "${KOZU_TESSDATA_DIR}/chi_sim.traineddata" "${KOZU_TESSDATA_DIR}/pdf.ttf")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${ocr_data_files}
                $<TARGET_FILE_DIR:${target}>
        VERBATIM)
    kozu_declare_program_files(${target} chi_sim.traineddata pdf.ttf)
    if(arg_INSTALL)
        install(FILES ${ocr_data_files} DESTINATION . COMPONENT ${arg_INSTALL})
    endif()
endfunction()
