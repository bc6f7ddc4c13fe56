"""Asks gnome-desktop's thumbnail factory for a thumbnail, as Nautilus does
(GnomeDesktop.DesktopThumbnailFactory through GObject introspection): the
factory runs the .thumbnailer entry for the file's MIME type inside its
sandbox and returns the picture.
  gnome_factory.py FILE OUTPUT   save the normal-size thumbnail as OUTPUT
Run with Debian's own python3 (python3-gi, gir1.2-gnomedesktop-3.0).
Exit status: 0 a thumbnail was made and saved, 1 the factory made none
(its reason on stderr), 2 usage."""
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GLib, GnomeDesktop  # noqa: E402


def main(path, output):
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    file = Gio.File.new_for_path(path)
    info = file.query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE, None)
    mime = Gio.content_type_get_mime_type(info.get_content_type())
    uri = file.get_uri()
    print(f"gnome_factory: {path} is {mime}; the factory {'can' if factory.can_thumbnail(uri, mime, 0) else 'cannot'} thumbnail it")
    try:
        pixbuf = factory.generate_thumbnail(uri, mime)
    except GLib.Error as error:
        print(f"gnome_factory: no thumbnail of {path}: {error.message}", file=sys.stderr)
        return 1
    if pixbuf is None:
        print(f"gnome_factory: no thumbnail of {path}", file=sys.stderr)
        return 1
    print(f"gnome_factory: a {pixbuf.get_width()} x {pixbuf.get_height()} thumbnail")
    pixbuf.savev(output, "png", [], [])
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[0], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
