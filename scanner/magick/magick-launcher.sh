#!/bin/sh
# The Windows flavour's image tool, `magick/magick.exe` in the program
# folder, on this system: runs the system's ImageMagick with the arguments
# it was given. A tool named first ("mogrify") runs that tool of the
# system's ImageMagick with the rest of the arguments.
#
# The limits of policy.xml beside this launcher hold over the system's
# tighter ones. The system's ImageMagick may not write PDF files, so a PDF
# output is written as a JPEG-compressed TIFF with the same arguments and
# turned into the PDF by tiff2pdf, page by page, with the pictures' own data
# and resolution.
here=$(dirname "$0")
MAGICK_CONFIGURE_PATH="$here${MAGICK_CONFIGURE_PATH:+:$MAGICK_CONFIGURE_PATH}"
export MAGICK_CONFIGURE_PATH

tool_of() {
    if [ -x "/usr/bin/$1" ]; then
        echo "/usr/bin/$1"
    else
        echo "$1"
    fi
}

case "$1" in
    mogrify | identify | composite | montage | compare)
        tool=$(tool_of "$1")
        shift
        exec "$tool" "$@"
        ;;
esac
convert=$(tool_of convert)

# The output is the last argument.
for output in "$@"; do :; done
case "$output" in
    *.pdf | *.PDF) ;;
    *) exec "$convert" "$@" ;;
esac
command -v tiff2pdf >/dev/null || exec "$convert" "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/kozu-magick.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
count=$#
index=0
for argument in "$@"; do
    index=$((index + 1))
    if [ "$index" -eq 1 ]; then
        set --
    fi
    if [ "$index" -eq "$count" ]; then
        set -- "$@" -units PixelsPerInch -compress jpeg "$work/pages.tif"
    else
        set -- "$@" "$argument"
    fi
done
"$convert" "$@" || exit 1
# Written beside the output and renamed: a reader never sees half a PDF.
partial="$output.part$$"
tiff2pdf -o "$partial" "$work/pages.tif" || { rm -f "$partial"; exit 1; }
mv -f "$partial" "$output"
