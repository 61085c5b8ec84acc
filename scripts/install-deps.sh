#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, skipping
# those already present. Run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev           # fuzz targets (libFuzzer)
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev                         # code pages
  wkhtmltopdf poppler-utils          # PDF report and reading it back in tests
  ofx                                # peer OFX reader for round-trip tests
  python3                            # CSV read-back in tests
  xvfb xauth x11-utils              # window tests (x11-utils: xwininfo, xprop)
  locales                            # de_DE.UTF-8 for the locale-independence tests
  libwxgtk3.2-dev                    # the window layer
  xdg-utils                          # opening web pages and mail links
  libcurl4-openssl-dev openssl       # HTTP layer; openssl s_server in the TLS test
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev zlib1g-dev   # picture codecs
  libopenjp2-7-dev libmng-dev libraw-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation   # text on pictures
  webp libheif-examples heif-thumbnailer libavif-bin libwmf-bin emf2svg librsvg2-bin   # converter programs
  gsfonts                            # the fonts wmf2gd needs to start
  imagemagick libjpeg-turbo-progs libopenjp2-tools exiv2   # test tools only, never linked
  hyperfine                          # benchmarks
  graphicsmagick libvips-tools       # peers of the picture resize benchmark, never linked
  libmimalloc-dev                    # the programs' allocator
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locale tests switch the process to German; generate it once.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
