#!/usr/bin/env bash
# Takes the documentation pictures of the settings dialog's device pages as
# a user sees them: the real client and the simulated device run as in
# scripts/client-screenshots.sh (a network namespace of their own, the device
# found by broadcast; here it names itself as a model of the single-scan
# family), on a virtual X server under openbox, driven with real clicks.
# In each language (zh, en, ru):
#   setting-<flavour>-<lang>-singlescan  the scan page with the family's lists
#   setting-<flavour>-<lang>-preview     a pre-scanned page with a crop region
#                                        drawn on it
# In Chinese, the only language that offers the scan test:
#   setting-<flavour>-zh-scantest        the test template with its check region
#
# Usage: scripts/setting-pages-screenshots.sh [windows|linux] [build dir] [out dir]
# Defaults: windows, build/<flavour>, docs/screenshots. Build the client and
# the simulated device first (kozu_scanner_client, kozu_sim_device). Needs
# root (or user namespaces) for the network namespace, and ImageMagick for
# the test template picture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
usage_args "$0" 3 "$@"
flavour="${1:-windows}"
usage_flavour "$0" "$flavour"
build="${2:-$root/build/$flavour}"
out="${3:-$root/docs/screenshots}"
subnet=10.213.82
screen_w=1600
screen_h=1000
discovery_name="Norvale.RLU-QJ8.a1b2c3"
# shellcheck source=scripts/lib/clientdrive.sh
. "$root/scripts/lib/clientdrive.sh"

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
  for tool in Xvfb openbox xdotool xprop import convert; do
    command -v "$tool" >/dev/null || { echo "setting-pages-screenshots: $tool missing" >&2; exit 1; }
  done
  mkdir -p "$out"
  out="$(cd "$out" && pwd)"
  enter_namespace "$0" "$flavour" "$build" "$out"
fi

client="$build/scanner/NorvaleScanner"
[ "$flavour" = windows ] && client="$build/scanner/pelkScanner"
sim="$build/tests/sim/kozu_sim_device"
for program in "$client" "$sim"; do
  [ -x "$program" ] || { echo "setting-pages-screenshots: build $program first" >&2; exit 1; }
done

setup_session "$subnet" "$screen_w" "$screen_h"

# Where the controls are, per mille of the window's width and height.
if [ "$flavour" = windows ]; then
  settings_x=105 settings_y=968
else
  settings_x=111 settings_y=970
fi
choose_x=754 choose_y=142
# The dialog's preview tab; the scan-test tab is reached by scrolling the
# tab bar one tab on with its right arrow.
tab_y=76
preview_tab_x=826
tab_arrow_x=987
test_tab_x=789
# The preview page's pre-scan button; the crop region drawn on its picture.
prescan_x=133 prescan_y=960
region_from_x=200 region_from_y=250
region_to_x=560 region_to_y=520
# The scan-test page's template and check-region buttons.
template_x=790 template_y=418
roi_x=790 roi_y=468

open_main() {
  wait_for_window "." 40 >/dev/null
  sleep 6
  if [ "$flavour" = linux ]; then
    click_in "$(main_window)" "$choose_x" "$choose_y"
    sleep 6
  fi
}

drag_in() {  # <window> <from x> <from y> <to x> <to y>, per mille
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + WIDTH * $2 / 1000)) $((Y + HEIGHT * $3 / 1000)) mousedown 1
  xdotool mousemove --sync $((X + WIDTH * ($2 + $4) / 2000)) $((Y + HEIGHT * ($3 + $5) / 2000))
  xdotool mousemove --sync $((X + WIDTH * $4 / 1000)) $((Y + HEIGHT * $5 / 1000)) mouseup 1
}

for set in "chinese zh blue no" "english en red no" "russian ru red yes"; do
  read -r language tag skin logo <<<"$set"
  test_mode=No
  [ "$tag" = zh ] && test_mode=Yes
  start_device '{"cmd":"scanner","pages":1,"startedPolls":1}'
  start_client "s/^UiShow=.*/UiShow=$language/; s/^UiSkinType=.*/UiSkinType=$skin/; s/^UiLogo=.*/UiLogo=$logo/; s/^IsTestModel=.*/IsTestModel=$test_mode/" ''
  # The scan test's template picture, next to the program.
  convert -size 850x1100 xc:white -fill '#3060c0' -draw 'rectangle 80,80 770,260' \
    -fill '#c03030' -draw 'circle 425,650 425,450' -fill '#30a050' \
    -draw 'rectangle 80,900 770,1020' "$program/scanTestMode.jpg"
  open_main
  name="setting-$flavour-$tag"
  click "$settings_x" "$settings_y"
  sleep 2
  dialog=$(active_window)
  shot_window "$dialog" "$name-singlescan" 1
  click_in "$dialog" "$preview_tab_x" "$tab_y"
  sleep 1
  click_in "$dialog" "$prescan_x" "$prescan_y"
  sleep 12
  drag_in "$dialog" "$region_from_x" "$region_from_y" "$region_to_x" "$region_to_y"
  shot_window "$dialog" "$name-preview" 1
  if [ "$tag" = zh ]; then
    click_in "$dialog" "$tab_arrow_x" "$tab_y"
    sleep 1
    click_in "$dialog" "$test_tab_x" "$tab_y"
    sleep 1
    click_in "$dialog" "$template_x" "$template_y"
    sleep 1
    click_in "$dialog" "$roi_x" "$roi_y"
    shot_window "$dialog" "$name-scantest" 1
  fi
  end_case
done
