#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with a sample
# statement in its list. Without a display the program says that it needs one
# and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target ostrilla
exec build/default/bin/ostrilla "$PWD/tests/data/ofx/checking_102.ofx"
