#!/usr/bin/env bash
# The Debian half of a release in DIST_DIR, tested as its users meet it:
#   - SHA256SUMS lists every other file of DIST_DIR, and `sha256sum -c`
#     agrees with each;
#   - every file is named with the version of project(), the top entry of
#     CHANGELOG.md too;
#   - lintian reports no error on any .deb;
#   - in a throwaway Debian 12 root (debootstrap from the mirror this
#     machine's apt uses), `apt-get install ./*.deb` as a user types it,
#     then, as a user of that root: ecgconv --version, a test card made by
#     ecgsample and converted, `man ecgconv` and the reference its SEE ALSO
#     names, the thumbnailer entry's own
#     Exec line making a coloured thumbnail, shared-mime-info knowing
#     *.ecg, and Qt 5 and Qt 6 (PyQt) reading the card through the
#     installed plug-ins, pixel for pixel as the converter wrote it;
#   - `apt-get purge --autoremove` of the packages leaves none of their
#     files, nor the libraries installed for them, and no trace of *.ecg in
#     the MIME database.
# The root's base (debootstrap minbase with man-db, shared-mime-info and
# PyQt 5 and 6, about 700 MB) is made once and kept as a tarball in
# ECG_DEBIAN_ROOT_CACHE (default /var/cache/ecgload): system state that
# only root can use, shared by every checkout and kept across
# `rm -rf build`; its name carries what it was made from, so a change
# makes a new one. Each run unpacks a fresh copy and removes it, however
# the script ends. Nothing is mounted in the root.
#   debian_release_test.sh DIST_DIR
# Needs root (debootstrap, chroot). Exit status: 0 all passed, 1 a check
# failed, 2 usage.
set -euo pipefail
if (($# != 1)) || [[ ! -d $1 ]]; then
  echo "usage: tests/package/debian_release_test.sh DIST_DIR" >&2
  exit 2
fi
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() {
  echo "debian_release_test: $*" >&2
  exit 1
}
[[ $(id -u) -eq 0 ]] || fail "needs root for debootstrap and chroot"
version=$(sed -n 's/^project(ecgload VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
packages=(ecgload-tools qt5-image-formats-plugin-ecg qt6-image-formats-plugin-ecg)
top=$(sed -n 's/^## \([0-9][0-9.]*\)$/\1/p' "$root/CHANGELOG.md" | head -1)
[[ $top == "$version" ]] || fail "the top entry of CHANGELOG.md is '$top', not the version $version of project()"

echo "== SHA256SUMS"
[[ -f $dist/SHA256SUMS ]] || fail "$dist/SHA256SUMS is missing"
listed=$(sed 's/^[0-9a-f]\{64\} [ *]//' "$dist/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort)
[[ $listed == "$present" ]] ||
  fail "SHA256SUMS does not list exactly the files of $dist:"$'\n'"$(diff <(echo "$listed") <(echo "$present"))"
(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS failed in $dist"
for file in $present; do
  [[ $file == *"$version"* ]] || fail "$file is not named with the version $version"
done

debs=()
for package in "${packages[@]}"; do
  deb=$dist/${package}_$version-1_$(dpkg --print-architecture).deb
  [[ -f $deb ]] || fail "$deb is missing"
  debs+=("$deb")
done

echo "== lintian"
# --fail-on error: warnings are listed (docs/installing.md gives the reason
# for each one kept), errors fail.
status=0
report=$(timeout 300 lintian --fail-on error "${debs[@]}" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
((status == 0)) || fail "lintian reports errors (exit $status)"

echo "== a Debian 12 root"
suite=bookworm
mirror=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(COMPONENT)' 'Created-By: Packages' |
  awk -v suite="$suite" '$2 == suite && $3 == "main" { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian/}
include=man-db,shared-mime-info,python3-pyqt5,python3-pyqt6
cache=${ECG_DEBIAN_ROOT_CACHE:-/var/cache/ecgload}
base=$cache/debian-$suite-minbase-$(echo "$mirror $include" | sha256sum | cut -c1-12).tar
mkdir -p "$cache"
(
  flock 9  # one maker at a time; the others wait and use its tarball
  if [[ ! -f $base ]]; then
    made=$(mktemp -d "$cache/make.XXXXXX")
    trap 'rm -rf "$made"' EXIT
    echo "making $base from $mirror (once)"
    timeout 900 debootstrap --variant=minbase --include="$include" "$suite" "$made/root" "$mirror" \
      >"$made/debootstrap.log" 2>&1 || { tail -20 "$made/debootstrap.log" >&2; exit 1; }
    chroot "$made/root" useradd --create-home --shell /bin/bash user
    rm -rf "$made/root/var/cache/apt/archives/"*.deb
    tar --numeric-owner -C "$made/root" -cf "$made/base.tar" .
    mv "$made/base.tar" "$base"
  fi
) 9>"$cache/.lock" || fail "debootstrap of Debian $suite from $mirror failed"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/ecgload-debian-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
target=$work/root
mkdir "$target"
tar --numeric-owner -C "$target" -xpf "$base"
# Files that may change between before and after without being the
# packages': apt's and dpkg's records, logs, caches and the temporary
# folders.
file_list() {
  (cd "$target" && find . -xdev \( -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache \
    -o -path ./var/log -o -path ./tmp -o -path ./var/tmp -o -path ./home/user \) -prune -o -print) |
    LC_ALL=C sort
}
file_list >"$work/before"
in_root() { timeout 300 chroot "$target" "$@"; }
as_user() { timeout 300 chroot --userspec=user:user "$target" env HOME=/home/user LC_ALL=C.UTF-8 "$@"; }

echo "== apt-get install ./*.deb in the root"
mkdir "$target/tmp/debs"
cp "${debs[@]}" "$target/tmp/debs/"
in_root env DEBIAN_FRONTEND=noninteractive bash -c 'cd /tmp/debs && apt-get install -y -q ./*.deb' \
  >"$work/install.log" 2>&1 || { tail -30 "$work/install.log" >&2; fail "apt-get install ./*.deb failed"; }
for package in "${packages[@]}"; do
  [[ $(in_root dpkg-query -W -f='${Status}' "$package") == "install ok installed" ]] ||
    fail "$package is not installed after apt-get install"
done

echo "== the programs, as a user of the root"
as_user zcat /usr/share/doc/ecgload-tools/changelog.gz | grep -qx "## $version" ||
  fail "the installed changelog.gz has no entry for $version"
[[ $(as_user ecgconv --version) == *"$version"* ]] || fail "ecgconv --version does not say $version"
as_user bash -c 'cd && ecgsample --size 64x48 card >/dev/null && ecgconv -o png card/TESTCARD.ECG >/dev/null' ||
  fail "ecgsample and ecgconv did not make and convert a test card"
[[ $(as_user man -w ecgconv) == /usr/share/man/man1/ecgconv.1.gz ]] || fail "man does not find ecgconv(1)"
as_user env MANPAGER=cat MANWIDTH=80 man ecgconv | grep -q ecgconv || fail "man ecgconv shows no page"
# The page's SEE ALSO sends the user to the full reference: it must be
# there, where the package put its documents.
reference=$(as_user env MANPAGER=cat MANWIDTH=200 man ecgconv | sed -n '/^SEE ALSO/,/^[A-Z]/p' |
  grep -o '[^ ]*/docs/ecgconv\.md' || true)
[[ -n $reference && -f $target/usr/$reference ]] ||
  fail "man ecgconv's SEE ALSO names '$reference', which is not under /usr in the root"

# The thumbnailer as the file managers run it: the entry's own Exec line,
# %i the input, %o the output, %s the size.
entry=$target/usr/share/thumbnailers/ecg.thumbnailer
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ -n $exec_line ]] || fail "$entry has no Exec line"
command=${exec_line//%i//home/user/card/TESTCARD.ECG}
command=${command//%o//home/user/thumbnail.png}
command=${command//%s/32}
as_user sh -c "$command" || fail "the thumbnailer entry's command '$command' failed"

grep -q '^[0-9]*:image/x-ecg:\*\.ecg' "$target/usr/share/mime/globs2" ||
  fail "shared-mime-info does not know *.ecg after the install (/usr/share/mime/globs2)"

# The thumbnail is coloured and 32 wide; each Qt reads the card through its
# installed plug-in exactly as the converter wrote it.
cp "$here/qt_read_check.py" "$target/tmp/qt_read_check.py"
as_user python3 /tmp/qt_read_check.py PyQt5 /home/user/card/TESTCARD.ECG /home/user/png/TESTCARD.png \
  /home/user/thumbnail.png 32 || fail "Qt 5 with the installed plug-in"
as_user python3 /tmp/qt_read_check.py PyQt6 /home/user/card/TESTCARD.ECG /home/user/png/TESTCARD.png \
  /home/user/thumbnail.png 32 || fail "Qt 6 with the installed plug-in"

echo "== apt-get purge leaves nothing"
# With --autoremove: what apt installed only for them (libarchive13, which
# ecgconv reads archives with) goes too, as a user's purge would leave it
# to `apt autoremove`.
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge --autoremove -y -q "${packages[@]}" >"$work/purge.log" 2>&1 ||
  { tail -30 "$work/purge.log" >&2; fail "apt-get purge failed"; }
rm -rf "$target/tmp/debs" "$target/tmp/qt_read_check.py"
file_list >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the root's files differ before the install and after the purge"
if grep -rqs 'x-ecg\|\*\.ecg' "$target/usr/share/mime"; then
  fail "the MIME database still knows *.ecg after the purge"
fi
echo "debian_release_test: ${#debs[@]} packages installed, used and purged in Debian $suite"
