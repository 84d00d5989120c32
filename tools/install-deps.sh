#!/bin/sh
# tools/install-deps.sh [ship]: installs the Debian packages of tools/debian-packages.txt that
# this machine lacks, naming them first; with "ship", only those that building the installed
# programs needs (the packages above "[develop]"). Does nothing (and needs no network) when
# every package is there already.
set -eu
cd "$(dirname "$0")/.."
case "${1:-all}" in
  all) list=$(sed -e 's/#.*//' -e '/^\[develop\]/d' tools/debian-packages.txt) ;;
  ship) list=$(sed -e 's/#.*//' -e '/^\[develop\]/,$d' tools/debian-packages.txt) ;;
  *) echo "usage: tools/install-deps.sh [ship]" >&2; exit 2 ;;
esac
need=""
for pkg in $list; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need="$need $pkg"
done
[ -n "$need" ] || exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "tools/install-deps.sh: this machine lacks the Debian packages$need;"
echo "installing them with ${SUDO:+sudo }apt-get install (tools/debian-packages.txt says why each is needed)."
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $need
