#!/usr/bin/env bash
# Checks that a Windows program imports from exactly the given system DLLs
# (case ignored), so it runs from any folder with nothing beside it: no
# libgcc, libstdc++, pthread, libpng or zlib DLL.
# usage: check_imports.sh OBJDUMP PROGRAM DLL...
set -euo pipefail
objdump=$1
program=$2
shift 2
expected=$(printf '%s\n' "$@" | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
found=$("$objdump" -p "$program" | awk '/DLL Name:/ {print toupper($3)}' | sort | tr '\n' ' ')
if [[ $found != "$expected" ]]; then
  echo "$(basename "$program") imports from '$found', expected '$expected'" >&2
  exit 1
fi
echo "$(basename "$program") imports only from $found"
