#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (scripts/lib/xserver.sh),
# under openbox when asked, and ends the server when the command ends.
#
# Usage: scripts/with-xserver.sh [--screen <width>x<height>] [--openbox] [--] <command> [arguments]
#        scripts/with-xserver.sh --help
# The screen defaults to 1280x900. Exits with the command's status, 1 with
# the reason on standard error when the server or openbox does not come up,
# or 2 with this usage when the arguments are wrong.
set -uo pipefail
# shellcheck source=scripts/lib/usage.sh
. "$(dirname "$0")/lib/usage.sh"
# shellcheck source=scripts/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"

screen=1280x900
openbox=no
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage_show "$0"; exit 0 ;;
    --screen)
      [[ ${2:-} =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] ||
        usage_refuse "$0" "--screen needs <width>x<height>"
      screen=$2
      shift 2
      ;;
    --openbox) openbox=yes; shift ;;
    --) shift; break ;;
    -*) usage_refuse "$0" "unknown option $(usage_quote "$1")" ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  usage_refuse "$0" "no command given"
fi

work=$(mktemp -d)
trap 'xserver_stop; rm -rf "$work"' EXIT
xserver_start "$work" "$screen" || exit 1
if [ "$openbox" = yes ]; then
  command -v openbox >/dev/null || { echo "with-xserver: openbox is not installed" >&2; exit 1; }
  xserver_start_openbox "$work" || exit 1
fi
"$@"
exit $?
