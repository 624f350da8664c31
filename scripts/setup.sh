#!/usr/bin/env bash
# Installs what building and testing Quarver needs on a Debian 12 machine (run as root).
# Does nothing that is already done, so it is cheap to run before every build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    qt6-svg-dev libxcb1-dev desktop-file-utils libxml2-utils
    attr xvfb xauth xdg-utils
    zlib1g-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
    libsdl2-dev dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
