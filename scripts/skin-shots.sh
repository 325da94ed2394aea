#!/usr/bin/env bash
# Pictures and style sheets of every skinned window, for proving that a change
# to the skins leaves the look as it was: every skin (and a number that is no
# skin) in every language, with the style sheets switched on and off, on the
# offscreen platform, each run inside a network namespace of its own.
#
# Usage: scripts/skin-shots.sh take <build dir> <out dir>
#        scripts/skin-shots.sh compare <before dir> <after dir>
# "take" needs the target scanner_skin_shots of that build. "compare" checks
# that both folders hold the same pictures, pixel for pixel (ImageMagick's
# compare), and the same style sheets, byte for byte; it lists what differs
# and fails when anything does. Needs root for the namespace (unshare -n) or
# user namespaces (unshare -r -n).
set -euo pipefail
# shellcheck source=scripts/lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
usage_args "$0" 3 "$@"
case "${1:-}" in
  take | compare) [ $# -eq 3 ] || usage_refuse "$0" "$1 takes two folders" ;;
  *) usage_refuse "$0" "take or compare?" ;;
esac

take() {
  local build="$1" out="$2"
  local program="$build/tests/scanner/scanner_skin_shots"
  [[ -x "$program" ]] || { echo "build $program first" >&2; exit 2; }
  mkdir -p "$out"
  local language skin qss
  for language in chinese english russian; do
    for skin in 0 1 2 5; do
      for qss in yes no; do
        QT_QPA_PLATFORM=offscreen unshare -r -n "$program" "$language" "$skin" "$qss" \
          "$out/$language-skin$skin-qss$qss" >/dev/null 2>&1 ||
          { echo "pictures of $language skin $skin qss $qss failed" >&2; exit 1; }
      done
    done
  done
}

compare_dirs() {
  local before="$1" after="$2" bad=0 count=0 file name pixels
  while IFS= read -r file; do
    name="${file#"$before"/}"
    count=$((count + 1))
    if [[ ! -f "$after/$name" ]]; then
      echo "missing after: $name"
      bad=1
    elif [[ "$name" == *.png ]]; then
      pixels=$(compare -metric AE "$file" "$after/$name" null: 2>&1 || true)
      if [[ "$pixels" != "0" ]]; then
        echo "differs ($pixels pixels): $name"
        bad=1
      fi
    elif ! cmp -s "$file" "$after/$name"; then
      echo "differs: $name"
      bad=1
    fi
  done < <(find "$before" -type f \( -name '*.png' -o -name '*.sheets' \) | sort)
  if [[ "$(find "$after" -type f | wc -l)" -ne "$count" ]]; then
    echo "the folders hold different numbers of files"
    bad=1
  fi
  echo "$count files compared"
  return "$bad"
}

case "$1" in
  take) take "$2" "$3" ;;
  compare) compare_dirs "$2" "$3" ;;
esac
