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
  xvfb xauth                         # window tests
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
