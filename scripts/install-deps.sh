#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing; with the
# argument "fuzz", also clang and its sanitizer and libFuzzer runtimes.
set -euo pipefail
# libfathom-dev probes local Syzygy tables; fathom, its command-line prober, checks them in tests.
needed=(g++ cmake make libgtest-dev libcurl4-openssl-dev libfathom-dev fathom)
if [ "${1:-}" = fuzz ]; then
    needed+=(clang libclang-rt-dev)
fi
missing=()
for pkg in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
