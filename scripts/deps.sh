#!/usr/bin/env bash
# Installs the Debian 12 packages the shop program needs to build, run and test.
# Only missing packages are installed; nothing is asked.
set -euo pipefail

PKGS=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libsqlite3-dev sqlite3 libsodium-dev libxlsxwriter-dev libzip-dev libfreexl-dev
  postgresql-15 libpq-dev libqt6sql6-psql
  fonts-wqy-microhei
  xvfb xauth poppler-utils unzip zip bc
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "安装缺少的软件包 / installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
