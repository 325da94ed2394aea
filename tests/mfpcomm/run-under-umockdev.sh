#!/bin/sh
# run-under-umockdev.sh UMOCKDEV_WRAPPER PROGRAM [ARGS...]
# Runs a test program under umockdev's preload library. The preload library
# then comes before a sanitizer's runtime in the library list, which
# AddressSanitizer refuses unless told that this is intended.
wrapper=$1
shift
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export ASAN_OPTIONS
exec "$wrapper" "$@"
