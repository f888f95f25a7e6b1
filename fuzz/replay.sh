#!/bin/sh
# replay.sh BINARY FOLDER...: runs BINARY once over every file in the folders.
set -eu
binary=$1
shift
files=$(for dir in "$@"; do [ -d "$dir" ] && find "$dir" -type f ! -name '.*'; done | sort)
# shellcheck disable=SC2086
exec "$binary" $files
