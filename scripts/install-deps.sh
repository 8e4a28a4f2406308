#!/usr/bin/env bash
# Installs every Debian package the project needs (idempotent, non-interactive),
# then the front end's npm packages when the front end is present.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git python3 clang libclang-rt-14-dev
  # libFuzzer builds: clang 19 reads libstdc++ 12's <expected> (clang 14 cannot)
  clang-19 libclang-rt-19-dev
  # the sanitizers' symbolizer (names frames in reports; suppressions match on names)
  llvm
  # libraries of the security component
  libsecp256k1-dev libsodium-dev libssl-dev nlohmann-json3-dev libicu-dev libutf8proc-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # key protection (Secret Service) and its test daemon
  libsecret-1-dev gnome-keyring dbus dbus-x11 libglib2.0-bin
  # desktop shell
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli webkit2gtk-driver xvfb xauth x11-utils
  # native key and pointer events (XTest) for the window tests that type faster than the driver
  xdotool
  # an input method between the keyboard and the view (it puts back the keys it does not use), for
  # the input-order window tests
  ibus ibus-gtk3
  # updater
  libcurl4-openssl-dev libarchive-dev minisign openssl ca-certificates
  # word list source and front end
  python3-mnemonic nodejs
  # fonts for every locale's letters: the page's own faces draw Latin, Cyrillic and Vietnamese and
  # leave the rest to the system's fonts; DejaVu has Latin, Cyrillic, Arabic and Persian, Noto's UI
  # set Devanagari (and Arabic), Noto CJK Japanese, Chinese and Korean
  fonts-dejavu-core fonts-noto-ui-core fonts-noto-cjk
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ships with the machine's Node.js; Debian's own npm package would fight it.
if ! command -v npm >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends npm
fi
