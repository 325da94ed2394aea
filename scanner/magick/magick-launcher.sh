#!/bin/sh
# The Windows flavour's image tool, `magick/magick.exe` in the program
# folder, on this system: runs the system's ImageMagick with the arguments
# it was given, unchanged. A tool named first ("mogrify") runs that tool of
# the system's ImageMagick with the rest of the arguments.
case "$1" in
    mogrify | identify | composite | montage | compare)
        tool=$1
        shift
        if [ -x "/usr/bin/$tool" ]; then
            exec "/usr/bin/$tool" "$@"
        fi
        exec "$tool" "$@"
        ;;
esac
if [ -x /usr/bin/convert ]; then
    exec /usr/bin/convert "$@"
fi
exec convert "$@"
