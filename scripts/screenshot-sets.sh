# shellcheck shell=bash
# Shared by the screenshot scripts (sourced, not run): runs the caller's
# shoot function once per entry of a list of shots, or skips the whole list
# when its program is not built.
#   run_set <program> <shot>...   each shot: the arguments shoot takes after
#                                 the program, separated by blanks

run_set() {
  local program="$1"; shift
  if [ ! -x "$program" ]; then
    echo "skipping: $program is not built" >&2
    return
  fi
  for shot in "$@"; do
    # shellcheck disable=SC2086
    shoot "$program" $shot
  done
}
