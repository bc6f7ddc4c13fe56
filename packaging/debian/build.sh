#!/usr/bin/env bash
# The Debian packages of a release, built here from this checkout and
# written into DIST_DIR:
#   ecgload-tools_VERSION-1_ARCH.deb                 ecgconv, ecgsample, ecgthumb,
#                                                    the thumbnailer and MIME entries
#   qt5-image-formats-plugin-ecg_VERSION-1_ARCH.deb  the Qt 5 image plug-in
#   qt6-image-formats-plugin-ecg_VERSION-1_ARCH.deb  the Qt 6 image plug-in
# VERSION is the one in project() of CMakeLists.txt. The programs are built
# with Debian's hardening flags (dpkg-buildflags) in build/package/qt5 and
# build/package/qt6, installed per component into trees under
# build/package/debian/debian, and each tree made a package with Debian's own
# tools: dpkg-shlibdeps computes Depends, dpkg-gencontrol writes the control
# file from control and a changelog made here, dpkg-deb builds the archive.
# No maintainer script: shared-mime-info's and man-db's triggers see the
# files land.
#   packaging/debian/build.sh DIST_DIR
# Exit status: 0 every package was written, 1 a step failed, 2 usage.
set -euo pipefail
if (($# != 1)) || [[ $1 == -* ]]; then
  echo "usage: packaging/debian/build.sh DIST_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$1"
dist=$(cd "$1" && pwd)
umask 022

version=$(sed -n 's/^project(ecgload VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || { echo "packaging/debian/build.sh: no version in $root/CMakeLists.txt" >&2; exit 1; }
debian_version=$version-1
maintainer=$(sed -n 's/^Maintainer: //p' "$here/control")
# The packages' dates are the checkout's last commit, so the same checkout
# gives the same packages.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}

# Built as Debian builds its packages: hardened, the prefix /usr.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(cd "$root" && dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
build=$root/build/package
build_qt() {  # Qt major version, targets...
  local qt=$1
  shift
  rm -rf "$build/qt$qt"
  cmake -S "$root" -B "$build/qt$qt" -DCMAKE_BUILD_TYPE=Release -DECG_TESTS=OFF -DECG_QT_VERSION="$qt" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=share/doc/ecgload-tools >/dev/null
  cmake --build "$build/qt$qt" --target "$@"
}
echo "== build/package/qt5: the programs and the Qt 5 plug-in, for the packages"
build_qt 5 ecgconv ecgsample ecgthumb qecg
echo "== build/package/qt6: the Qt 6 plug-in, for its package"
build_qt 6 qecg

work=$build/debian
rm -rf "$work"
mkdir -p "$work/debian"
cp "$here/control" "$work/debian/control"
cat >"$work/debian/changelog" <<EOF
ecgload ($debian_version) bookworm; urgency=medium

  * Release $version; what changed is in changelog.gz beside this file
    (ecgload-tools).

 -- $maintainer  $(date -R -u -d "@$SOURCE_DATE_EPOCH")
EOF

install_components() {  # build, tree, components...
  local from=$1 tree=$2 component
  shift 2
  for component in "$@"; do
    DESTDIR=$tree cmake --install "$from" --component "$component" >/dev/null
  done
}
# Stripped as dh_strip strips: no symbols beyond the dynamic ones, no
# compiler notes.
strip_elf() {  # ELF files...
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$@"
}
# What every package's doc folder has: the copyright and Debian's changelog.
add_debian_docs() {  # tree, package
  local doc=$1/usr/share/doc/$2
  mkdir -p "$doc"
  cp "$here/copyright" "$doc/copyright"
  gzip -9n <"$work/debian/changelog" >"$doc/changelog.Debian.gz"
}
make_package() {  # package, tree, the ELF files its Depends come from...
  local package=$1 tree=$2
  shift 2
  find "$tree" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
  (
    cd "$work"
    echo 'misc:Depends=' >"debian/$package.substvars"
    mkdir -p "$tree/DEBIAN"
    dpkg-shlibdeps -T"debian/$package.substvars" "$@"
    dpkg-gencontrol -p"$package" -ldebian/changelog -cdebian/control -T"debian/$package.substvars" \
      -P"$tree" -fdebian/files
    (cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
    dpkg-deb --root-owner-group -Zxz --build "$tree" "$dist/" >/dev/null
  )
  echo "$dist/${package}_${debian_version}_$(dpkg --print-architecture).deb"
}

echo "== the Debian packages"
tools=$work/debian/ecgload-tools
install_components "$build/qt5" "$tools" Unspecified thumbnailer mime
doc=$tools/usr/share/doc/ecgload-tools
# The licence is the copyright file's; the upstream changelog has Debian's
# name for it.
rm "$doc/LICENSE"
gzip -9n <"$doc/CHANGELOG.md" >"$doc/changelog.gz"
rm "$doc/CHANGELOG.md"
gzip -9n "$tools"/usr/share/man/man1/*.1
add_debian_docs "$tools" ecgload-tools
strip_elf "$tools"/usr/bin/*
make_package ecgload-tools "$tools" "$tools"/usr/bin/*

for qt in 5 6; do
  package=qt$qt-image-formats-plugin-ecg
  tree=$work/debian/$package
  install_components "$build/qt$qt" "$tree" qt_plugin
  add_debian_docs "$tree" "$package"
  plugin=$(find "$tree" -name libqecg.so)
  strip_elf "$plugin"
  make_package "$package" "$tree" "$plugin"
done
