#!/usr/bin/env bash
# Installs the Debian packages that are missing.
#   scripts/install-deps.sh        what the build and the tests need
#   scripts/install-deps.sh fuzz   also clang and its sanitizer and libFuzzer runtimes
#   scripts/install-deps.sh dist   what `make dist` and scripts/dist-check need: the Linux build,
#                                  the Windows cross-compiler (mingw-w64, posix threads) and wine
#   scripts/install-deps.sh match  the opponents of scripts/gauntlet and the oracle engines:
#                                  Ethereal 12, Toga II 3.0, Glaurung 2.2 and Stockfish
set -euo pipefail
options=()
# libfathom-dev probes local Syzygy tables; fathom, its command-line prober, checks them in tests.
build=(g++ cmake make libgtest-dev libcurl4-openssl-dev libfathom-dev fathom)
case "${1:-build}" in
    build) needed=("${build[@]}") ;;
    fuzz) needed=("${build[@]}" clang libclang-rt-dev) ;;
    dist)
        # The binaries to hand out go without Fathom (see the Makefile).
        needed=(g++ cmake make libcurl4-openssl-dev python3 g++-mingw-w64-x86-64-posix wine wine64)
        # Without the recommended packages: wine's would bring a desktop's worth of libraries.
        options=(--no-install-recommends)
        ;;
    match) needed=(python3 ethereal-chess toga2 glaurung stockfish) ;;
    *)
        echo "usage: $0 [build|fuzz|dist|match]" >&2
        exit 2
        ;;
esac
missing=()
for pkg in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
fi
