#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs FaultWindow.DiskFullWhileRecording with the recorder's folder on a 256 KiB tmpfs, mounted
# in a private mount namespace (as root, or as a user where user namespaces are allowed). Where no
# file system can be mounted the test is skipped (exit code 77), not failed.
set -u
test_ui=${1:?test_ui executable}
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
mount_small='mount -t tmpfs -o size=256k tmpfs "$0"'
for ns in -rm -m; do
    unshare $ns sh -c "$mount_small" "$dir" 2>/dev/null || continue
    unshare $ns sh -c "$mount_small"' && ORV_FULL_FOLDER="$0" exec "$1" --gtest_filter=FaultWindow.DiskFullWhileRecording' \
        "$dir" "$test_ui"
    exit $?
done
echo "no mount namespace here: cannot mount a small file system, skipped"
exit 77
