"""A Qt program's view of the installed packages, run inside the test root.

    qt_read_check.py BINDING PICTURE PNG THUMBNAIL SIZE

BINDING (PyQt5 or PyQt6) picks the Qt; its QImageReader must list "ecg"
among its formats (the installed plug-in, found in Qt's own folder) and
read PICTURE with the size and every pixel of PNG, the converter's output
of it, with colours in it. THUMBNAIL, the thumbnailer's output, must be
SIZE wide and coloured. Exit status 0 when all holds, 1 otherwise.
"""
import importlib
import sys


def main():
    binding, picture, png, thumbnail, size = sys.argv[1:]
    qt_core = importlib.import_module(binding + ".QtCore")
    qt_gui = importlib.import_module(binding + ".QtGui")
    application = qt_core.QCoreApplication([])  # noqa: F841 (Qt's plug-in paths)
    rgb32 = qt_gui.QImage.Format.Format_RGB32
    problems = []

    formats = [bytes(name).decode() for name in qt_gui.QImageReader.supportedImageFormats()]
    if "ecg" not in formats:
        problems.append(f"{binding}: QImageReader does not list ecg among {formats}")
    reader = qt_gui.QImageReader(picture)
    image = reader.read()
    expected = qt_gui.QImage(png)
    if image.isNull():
        problems.append(f"{binding}: {picture} not read: {reader.errorString()}")
    elif expected.isNull():
        problems.append(f"{binding}: {png} not read")
    elif image.size() != expected.size():
        problems.append(f"{binding}: {picture} read as {image.width()}x{image.height()}, "
                        f"the converter wrote {expected.width()}x{expected.height()}")
    else:
        image, expected = image.convertToFormat(rgb32), expected.convertToFormat(rgb32)
        differing = [(x, y) for y in range(image.height()) for x in range(image.width())
                     if image.pixel(x, y) != expected.pixel(x, y)]
        if differing:
            problems.append(f"{binding}: {len(differing)} pixels of {picture} differ from the "
                            f"converter's, the first at {differing[0]}")
        if not coloured(image):
            problems.append(f"{binding}: {picture} read without colour")

    small = qt_gui.QImage(thumbnail)
    if small.isNull() or small.width() != int(size):
        problems.append(f"{thumbnail} is not a {size}-wide picture")
    elif not coloured(small.convertToFormat(rgb32)):
        problems.append(f"{thumbnail} is grey: its palette was not used")

    for problem in problems:
        print("qt_read_check:", problem, file=sys.stderr)
    return 1 if problems else 0


def coloured(image):
    """Whether some pixel is not grey."""
    for y in range(image.height()):
        for x in range(image.width()):
            rgb = image.pixel(x, y)
            red, green, blue = (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255
            if not red == green == blue:
                return True
    return False


if __name__ == "__main__":
    sys.exit(main())
