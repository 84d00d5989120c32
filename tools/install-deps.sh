#!/bin/sh
# Installs the Debian packages of tools/debian-packages.txt that this machine lacks.
# Does nothing (and needs no network) when every package is there already.
set -eu
cd "$(dirname "$0")/.."
need=""
for pkg in $(sed -e 's/#.*//' tools/debian-packages.txt); do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
[ -n "$need" ] || exit 0
echo "Installing Debian packages:$need"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $need
