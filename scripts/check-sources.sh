#!/usr/bin/env bash
# Checks of the tree that need no build: every C++ file formatted by the root
# .clang-format, the shell scripts clean under shellcheck (.shellcheckrc), and
# no Designer form of the scanner kept twice (scanner/forms).
# Exits non-zero on the first kind that fails, after listing all its
# findings.
# Usage: scripts/check-sources.sh (no arguments)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 0 "$@"
cd "$here"

echo "== formatting (clang-format)"
git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 clang-format --dry-run -Werror

echo "== shell scripts (shellcheck)"
scripts=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.sh) scripts+=("$file") ;;
    *) if head -c 64 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then scripts+=("$file"); fi ;;
  esac
done < <(git ls-files -z)
shellcheck "${scripts[@]}"

echo "== scanner forms (one copy of each shared form)"
# A form that both flavours use alike lives once in scanner/forms/common; a
# flavour folder holds only forms of its own shape. A flavour copy that is
# byte-identical to the shared form or to the other flavour's copy is a
# duplicate that will drift.
forms=scanner/forms
duplicates=0
report() {
  echo "$1 is identical to $2: keep one copy in $forms/common" >&2
  duplicates=$((duplicates + 1))
}
for form in "$forms"/linux/*.ui "$forms"/windows/*.ui; do
  [ -e "$form" ] || continue
  shared="$forms/common/$(basename "$form")"
  if [ -e "$shared" ] && cmp -s "$form" "$shared"; then report "$form" "$shared"; fi
done
for form in "$forms"/linux/*.ui; do
  [ -e "$form" ] || continue
  twin="$forms/windows/$(basename "$form")"
  if [ -e "$twin" ] && cmp -s "$form" "$twin"; then report "$form" "$twin"; fi
done
if [ "$duplicates" -ne 0 ]; then exit 1; fi
