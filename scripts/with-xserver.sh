#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (scripts/lib/xserver.sh),
# under openbox when asked, and ends the server when the command ends.
#
# Usage: scripts/with-xserver.sh [--screen <width>x<height>] [--openbox] [--] <command> [arguments]
# The screen defaults to 1280x900. Exits with the command's status, or 1
# with the reason on standard error when the server or openbox does not
# come up.
set -uo pipefail
# shellcheck source=scripts/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"

screen=1280x900
openbox=no
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=${2:?--screen needs <width>x<height>}; shift 2 ;;
    --openbox) openbox=yes; shift ;;
    --) shift; break ;;
    -*) echo "with-xserver: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--screen <width>x<height>] [--openbox] [--] <command> [arguments]" >&2
  exit 2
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
