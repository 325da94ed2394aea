#!/bin/sh
# The Windows flavour's image tool, `magick/magick.exe` in the program
# folder, on this system: runs the system's ImageMagick with the arguments
# it was given, unchanged.
if [ -x /usr/bin/convert ]; then
    exec /usr/bin/convert "$@"
fi
exec convert "$@"
