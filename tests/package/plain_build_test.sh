#!/usr/bin/env bash
# A user's own build of the sources, typed as docs/building.md and
# docs/installing.md give it (`cmake -B DIR -DCMAKE_BUILD_TYPE=Release &&
# cmake --build DIR`), by an unprivileged user (nobody when this runs as
# root) in a copy of the checkout that user owns, so that a build writing
# outside its folder fails too:
#   - minimal: no GoogleTest and no Qt, as on a machine with only a
#     compiler, CMake and the libraries' headers; warnings are not errors
#     (a newer compiler's new warning must not stop a user), and the
#     programs build and convert a sample;
#   - Release, tests and all, with warnings as errors: what -O3 warns of
#     and the presets' optimisation levels do not.
#   plain_build_test.sh
# Exit status: 0 all passed, 1 a check failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() {
  echo "plain_build_test: $*" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/ecgload-plain.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir "$src"
# The checkout as git sees it, uncommitted files too, without its builds.
git -C "$root" ls-files -z --cached --others --exclude-standard |
  (cd "$root" && tar --null --files-from=- --ignore-failed-read --create --file=-) | tar --extract --directory="$src"
user=()
if (($(id -u) == 0)); then
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  chmod 711 "$work"
  chown -R 65534:65534 "$src"
fi
as_user() {  # a command in the copy, as the user, with a home of the copy's
  (cd "$src" && "${user[@]}" env HOME="$src" "$@")
}

echo "== minimal: cmake -B minimal -DCMAKE_BUILD_TYPE=Release, without GoogleTest and Qt"
as_user cmake -B minimal -DCMAKE_BUILD_TYPE=Release -DECG_GTEST_SOURCE_DIR="$work/no-googletest" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON -DCMAKE_DISABLE_FIND_PACKAGE_KF5KIO=ON >"$work/minimal.log" 2>&1 ||
  fail "configuring the minimal build failed:"$'\n'"$(tail -20 "$work/minimal.log")"
grep -qx 'ECG_WARNINGS_AS_ERRORS:BOOL=OFF' "$src/minimal/CMakeCache.txt" ||
  fail "a plain build makes warnings errors: $(grep '^ECG_WARNINGS_AS_ERRORS' "$src/minimal/CMakeCache.txt")"
as_user cmake --build minimal >>"$work/minimal.log" 2>&1 ||
  fail "the minimal build failed:"$'\n'"$(grep -m20 -E 'error|Error' "$work/minimal.log")"
if grep -rq --include=flags.make -e -Werror "$src/minimal"; then
  fail "the minimal build compiled with -Werror"
fi
bin=$src/minimal/bin
for program in ecgconv ecgsample ecgthumb; do
  [[ -x $bin/$program ]] || fail "the minimal build made no $program"
done
as_user "$bin/ecgsample" --size 16x8 "$src/sample" >/dev/null || fail "the minimal build's ecgsample failed"
as_user "$bin/ecgconv" -o "$src/png" "$src/sample/TESTCARD.ECG" >/dev/null ||
  fail "the minimal build's ecgconv failed"
[[ -s $src/png/TESTCARD.png ]] || fail "the minimal build's ecgconv wrote no TESTCARD.png"

echo "== Release, tests and all, with warnings as errors"
as_user cmake -B release -DCMAKE_BUILD_TYPE=Release -DECG_WARNINGS_AS_ERRORS=ON >"$work/release.log" 2>&1 ||
  fail "configuring the Release build failed:"$'\n'"$(tail -20 "$work/release.log")"
as_user cmake --build release >>"$work/release.log" 2>&1 ||
  fail "the Release build failed:"$'\n'"$(grep -m20 -E 'error|Error' "$work/release.log")"
echo "plain_build_test: both builds passed"
