#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, and
# fetches the npm packages of the OFD reader check into a cache that the
# build reuses, so that building needs no package registry.
# Safe to run again: packages already present are left as they are.
# Usage: scripts/install-deps.sh (no arguments)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/usage.sh
. "$here/scripts/lib/usage.sh"
usage_args "$0" 0 "$@"

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format
  # checks of the shell scripts
  shellcheck
  # fuzzing: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # libraries
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  # TIFF pictures for the picture conversions (Qt's image-format plugins)
  qt5-image-formats-plugins
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  # the tone-curve editor's windows (Debian builds highgui over Qt)
  libopencv-highgui-dev
  libjpeg-dev libtiff-dev
  # pictures into PDFs, JPEG pages carried with their own bytes
  libqpdf-dev
  libspdlog-dev libfmt-dev rapidjson-dev
  libquazip1-qt5-dev libminizip-dev zlib1g-dev
  # character recognition: the engine, its command-line tool (benchmark
  # reference) and the simplified-Chinese and English language data
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-chi-sim
  libusb-1.0-0-dev
  # external programs the client starts
  ghostscript poppler-utils imagemagick iputils-ping procps
  # fonts
  fonts-noto-cjk
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth iproute2 util-linux xdotool x11-utils
  # reading back the archives the client writes
  unzip python3
  # a real window manager for the window-stacking test and the screenshots
  openbox
  # Qt's own dialogs in Chinese and Russian
  qttranslations5-l10n
  # checks of produced PDFs; the thumbnail benchmark's reference tool
  qpdf libvips-tools
  # the PDF conversion benchmark's reference tool
  img2pdf
  # TIFF page facts (tiffinfo) for the 1200 dpi checks
  libtiff-tools
  # checks of the OFD packages: xmllint, a decimal-comma locale built from
  # the system's locale sources, and a third-party reader run in a headless
  # browser (its npm packages are fetched below)
  libxml2-utils locales chromium nodejs
  # USB tests: the real libusb against an emulated device
  umockdev libumockdev-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# npm comes with some builds of Node.js and is a package of its own in others.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
else
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The OFD reader check's npm packages, at the versions and hashes pinned by
# tests/scanner/ofdreader/package-lock.json, installed with `npm ci` into a
# folder of their own under the user's cache, one folder per lock file (named
# by its SHA-256). tests/scanner/CMakeLists.txt names the same folder; the
# build and the test only read it.
reader="$here/tests/scanner/ofdreader"
lock_hash=$(sha256sum "$reader/package-lock.json" | cut -d ' ' -f 1)
reader_cache="${XDG_CACHE_HOME:-$HOME/.cache}/kozu-scan-suite/ofd-reader"
reader_modules="$reader_cache/$lock_hash"

fetch_reader_packages() {
  local work
  mkdir -p "$reader_cache"
  work=$(mktemp -d "$reader_cache/.install-XXXXXX")
  chmod 755 "$work"
  cp "$reader/package.json" "$reader/package-lock.json" "$work/"
  if ! (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error); then
    rm -rf "$work"
    echo "install-deps: npm ci of the OFD reader packages failed; the npm registry must be" \
      "reachable for this step (the build and the tests need it no more)" >&2
    return 1
  fi
  # Moved into place whole, so that a folder that is there is complete; when
  # another run was quicker, its folder stays.
  mv -T "$work" "$reader_modules" 2>/dev/null || rm -rf "$work"
  echo "install-deps: OFD reader packages installed ($reader_modules)"
}

if [ -d "$reader_modules/node_modules" ]; then
  echo "install-deps: OFD reader packages present ($reader_modules)"
else
  fetch_reader_packages
fi
