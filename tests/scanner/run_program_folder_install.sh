#!/bin/bash
# The installed program folder against the build's: `cmake --install` of the
# client component into a fresh folder must bring every file the build puts
# beside the program (same contents; the program itself differs only in where
# it looks for its libraries), the shared libraries the program needs from
# this build must come from the installed folder, and an install over a
# folder the client has written to keeps its ini files and refreshes the rest.
# The files beside the program are the ones the build declares there (the
# program files list, cmake/KozuProgramFolder.cmake), not whatever else lies in
# that folder: the generator keeps files of its own there.
# Usage: run_program_folder_install.sh <client program> <program files list> <build dir> <cmake> <ini source dir>
set -u
CLIENT=$1
LIST=$2
BUILD=$3
CMAKE=$4
INI_SOURCE=$5
DIR=$(dirname "$CLIENT")
NAME=$(basename "$CLIENT")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A blank in the folder's name keeps every quote honest.
PREFIX="$WORK/program folder"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

install_folder() {
    "$CMAKE" --install "$BUILD" --component client --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
        { cat "$WORK/install.log"; echo "FAIL: cmake --install"; exit 1; }
}

install_folder
[ -s "$LIST" ] || { echo "FAIL: no program files list $LIST"; exit 1; }
shipped=$(grep -v "^$" "$LIST" | sort -u)
for file in "$NAME" kozuScanConfig.ini kozuScanSetDefault.ini kozu_Chinese.qm; do
    grep -qx "$file" <<<"$shipped" || fail "the build declares no $file beside the program"
done
while IFS= read -r file; do
    if [ ! -f "$DIR/$file" ]; then
        fail "the build declares $file beside the program, but it is not there"
    elif [ ! -f "$PREFIX/$file" ]; then
        fail "$file is beside the program in the build but not in the installed folder"
    elif [ "$file" = "$NAME" ]; then
        [ -x "$PREFIX/$file" ] || fail "the installed $file is not executable"
    elif [[ "$file" != *.ini ]] && ! cmp -s "$DIR/$file" "$PREFIX/$file"; then
        fail "the installed $file differs from the build's"
    elif [ -x "$DIR/$file" ] && [ ! -x "$PREFIX/$file" ]; then
        fail "the installed $file is not executable"
    fi
done <<<"$shipped"

# The ini files start from the shipped defaults.
for ini in kozuScanConfig.ini kozuScanSetDefault.ini; do
    cmp -s "$INI_SOURCE/$ini" "$PREFIX/$ini" ||
        fail "the installed $ini is not the shipped default"
done

# Libraries: none from the build tree, none missing; the device library
# comes from the installed folder.
libraries=$(ldd "$PREFIX/$NAME")
if grep -qF "$BUILD/" <<<"$libraries"; then
    fail "the installed program loads libraries from the build tree:"
    grep -F "$BUILD/" <<<"$libraries"
fi
if grep -q "not found" <<<"$libraries"; then
    fail "the installed program misses libraries:"
    grep "not found" <<<"$libraries"
fi
grep -qF "$PREFIX/libKozuMfpComm.so" <<<"$libraries" ||
    fail "the installed program does not load the device library of its own folder"

# An install over a folder in use: the user's settings stay, a missing
# shipped file comes back.
sed -i 's/^deviceType=.*/deviceType=MANUALIP/' "$PREFIX/kozuScanConfig.ini"
echo "kept=yes" >>"$PREFIX/kozuScanSetDefault.ini"
rm -f "$PREFIX/kozu_Russian.qm"
install_folder
grep -qx "deviceType=MANUALIP" "$PREFIX/kozuScanConfig.ini" ||
    fail "a new install replaced the user's kozuScanConfig.ini"
grep -qx "kept=yes" "$PREFIX/kozuScanSetDefault.ini" ||
    fail "a new install replaced the user's kozuScanSetDefault.ini"
[ -f "$PREFIX/kozu_Russian.qm" ] || fail "a new install did not bring back kozu_Russian.qm"

if [ "$failures" != 0 ]; then
    echo "$failures failure(s); installed folder:"
    (cd "$PREFIX" && find . | sort)
    exit 1
fi
echo "installed program folder holds the $(wc -l <<<"$shipped") files of the build's: ok"
