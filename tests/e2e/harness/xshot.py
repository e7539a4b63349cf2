"""Pictures of an X display taken in the harness's own process through libxcb: a flow keeps a
picture of every step, and a dump program started for each one (or Xlib's image reading) cost
more than many a step."""

import ctypes
import ctypes.util
import struct

_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF
_HEADER = struct.Struct("<4sII")  # magic, width, height; the pixels follow as B, G, R, pad
MAGIC = b"QXS1"
_IMAGE_BYTE_ORDER_AT = 30  # in the connection setup: 0 is least significant byte first


class _Screens(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_uint8)), ("rem", ctypes.c_int),
                ("index", ctypes.c_int)]


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


def _library():
    xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
    xcb.xcb_setup_roots_iterator.restype = _Screens
    xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_image.restype = _Cookie
    xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                                  ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
    xcb.xcb_get_image_reply.restype = ctypes.c_void_p
    xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    xcb.xcb_get_image_data.restype = ctypes.c_void_p
    xcb.xcb_get_image_data.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_image_data_length.restype = ctypes.c_int
    xcb.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
    return xcb


class Screen:
    """One connection to a display's first screen, opened on the first picture."""

    def __init__(self, display_name):
        self.display_name = display_name
        self._xcb = None
        self._connection = None

    def _open(self):
        xcb = _library()
        connection = xcb.xcb_connect(self.display_name.encode(), None)
        if not connection or xcb.xcb_connection_has_error(connection):
            raise OSError(f"cannot open display {self.display_name}")
        setup = xcb.xcb_get_setup(connection)
        if ctypes.c_uint8.from_address(setup + _IMAGE_BYTE_ORDER_AT).value != 0:
            xcb.xcb_disconnect(connection)
            raise OSError("the display sends pixels most significant byte first")
        screen = ctypes.addressof(xcb.xcb_setup_roots_iterator(setup).data.contents)
        self._root = ctypes.c_uint32.from_address(screen).value
        self._width = ctypes.c_uint16.from_address(screen + 20).value
        self._height = ctypes.c_uint16.from_address(screen + 22).value
        self._xcb, self._connection = xcb, connection

    def save(self, path):
        """Writes the whole screen to `path` (MAGIC, width, height, then 4 bytes a pixel)."""
        if self._connection is None:
            self._open()
        xcb, connection = self._xcb, self._connection
        cookie = xcb.xcb_get_image(connection, _Z_PIXMAP, self._root, 0, 0, self._width, self._height,
                                   _ALL_PLANES)
        reply = xcb.xcb_get_image_reply(connection, cookie, None)
        if not reply:
            raise OSError("the display sent no picture")
        try:
            length = xcb.xcb_get_image_data_length(reply)
            if length != self._width * self._height * 4:
                raise OSError(f"a picture of {length} bytes for {self._width}x{self._height}: "
                              "not 4 bytes a pixel")
            pixels = ctypes.string_at(xcb.xcb_get_image_data(reply), length)
        finally:
            _free(reply)
        with open(path, "wb") as out:
            out.write(_HEADER.pack(MAGIC, self._width, self._height))
            out.write(pixels)
        return path

    def close(self):
        if self._connection is not None:
            self._xcb.xcb_disconnect(self._connection)
            self._connection = None


_libc = ctypes.CDLL(None)
_libc.free.argtypes = [ctypes.c_void_p]


def _free(pointer):
    _libc.free(pointer)


def read_header(path):
    """(width, height, offset of the pixels) of a picture save() wrote, or None."""
    with open(path, "rb") as source:
        head = source.read(_HEADER.size)
    if len(head) < _HEADER.size:
        return None
    magic, width, height = _HEADER.unpack(head)
    return (width, height, _HEADER.size) if magic == MAGIC else None
