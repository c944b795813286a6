#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and its Debian packages: build/orv5800_<version>_<arch>.deb (stripped) and
# build/orv5800-dbgsym_<version>_<arch>.ddeb (the programs' debug symbols).
# With --check (as root): installs the package on this machine, starts the installed window under
# Xvfb with --simulate as an ordinary user (the installed folder is read-only for that user, so
# the per-user program folder must be made and seeded), takes a screenshot, and removes the
# package again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/orv5800_*.deb | head -n 1)
echo "package: $deb"
echo "debug symbols: $(ls -t build/orv5800-dbgsym_*.ddeb | head -n 1)"
[[ "${1:-}" == "--check" ]] || exit 0

user=orv-package-check
id "$user" >/dev/null 2>&1 || useradd -m "$user"
home=$(getent passwd "$user" | cut -d: -f6)
rm -rf "$home/.local/share/ORV_5800"
dpkg -i "$deb" >/dev/null
trap 'dpkg -P orv5800 >/dev/null' EXIT
desktop-file-validate /usr/share/applications/orv5800.desktop
man -w orv5800-cli >/dev/null
shots=$(mktemp -d)
chmod a+rwx "$shots"
shot=$shots/installed-window.png
runuser -u "$user" -- xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
    ORV_5800 --simulate & pid=\$!
    sleep 6
    import -window root '$shot'
    kill -TERM \$pid
    wait \$pid"
seeded=$(ls "$home/.local/share/ORV_5800/setup" | wc -l)
echo "per-user setup files: $seeded; screenshot: $shot"
[[ $seeded -ge 9 && -f "$home/.local/share/ORV_5800/setup/usp.vit" ]]
echo "package check passed"
