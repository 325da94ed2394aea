# cmake -DSOURCE=<file> -DDESTINATION=<folder> -P CopyIfMissing.cmake
# Copies the file into the folder unless a file of its name is there.
get_filename_component(name "${SOURCE}" NAME)
if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY "${SOURCE}" DESTINATION "${DESTINATION}")
endif()
