#!/usr/bin/env bash
# Builds Quarver and installs it: scripts/install.sh [PREFIX]   (default /usr/local)
#
# The program, its tools and help file go to PREFIX/lib/quarver, the commands quarver and qrvrate
# to PREFIX/bin, the menu entry, icons and file types under PREFIX/share. DESTDIR works as usual.
# Run as root for a system prefix; the packages the build needs are installed first when root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-/usr/local}
build=${QUARVER_INSTALL_BUILD:-$root/build-install}

if [ "$(id -u)" = 0 ]; then
    bash "$root/scripts/setup.sh"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQUARVER_BUILD_TESTS=OFF -DQUARVER_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
cmake --install "$build"

# Let the desktop know about the new menu entry, file types and icons (where it can be told).
share="${DESTDIR:-}$prefix/share"
if [ -z "${DESTDIR:-}" ]; then
    command -v update-mime-database >/dev/null && update-mime-database "$share/mime" || true
    command -v update-desktop-database >/dev/null && update-desktop-database "$share/applications" || true
    command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$share/icons/hicolor" || true
fi
echo "Quarver is installed in $prefix (start it with: $prefix/bin/quarver)"
