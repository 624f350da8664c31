#!/usr/bin/env bash
# Installs what the fuzz build needs (clang with its libFuzzer and sanitizer runtimes) when it is
# missing. Only the fuzz build and its corpus replay need these; the normal build does not.
set -euo pipefail

packages=(clang-14 libclang-rt-14-dev cmake ninja-build zlib1g-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "The fuzz build needs: ${missing[*]} (run fuzz/setup.sh as root)" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
