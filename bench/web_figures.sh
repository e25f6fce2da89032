#!/bin/bash
# The browser build's figures beside the desktop window's (bench/web_figures.mjs).
#   bench/web_figures.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
web=$top/build-web
native=${PB_BUILD_DIR:-$top/build}
[ -f "$web/picturebook.wasm" ] && [ -f "$web/node/.installed" ] || "$top/scripts/web-test"
export PB_WEB_ROOT=$web PB_PLAYER=$native/picturebook PB_PUPPETEER=$web/node/node_modules/puppeteer-core
node "$top/bench/web_figures.mjs" "${1:-10}"
