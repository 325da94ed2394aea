#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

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
  # browser (its npm packages come with the build)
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
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
