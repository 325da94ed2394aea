# cmake -DSOURCE=<file> -DDESTINATION=<folder> -P CopyIfMissing.cmake
# Copies the file into the folder unless a file of its name is there (also
# run by the install of the program folder, with SOURCE and DESTINATION set).
get_filename_component(name "${SOURCE}" NAME)
if(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY "${SOURCE}" DESTINATION "${DESTINATION}")
endif()
