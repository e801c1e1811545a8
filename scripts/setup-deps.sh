#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Qelvio need.
# The one place that lists them. Idempotent and quiet when everything is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libsodium-dev libical-dev
  fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  xvfb xauth
  file desktop-file-utils appstream groff-base
  clang-format
  poppler-utils dbus-daemon radicale vdirsyncer
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
