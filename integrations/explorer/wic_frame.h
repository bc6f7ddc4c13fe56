// The one frame of a WicDecoder: the picture's size, 96 DPI, 8 bits a pixel
// indexed (GUID_WICPixelFormat8bppIndexed) into the decoder's colours, and
// its pixels read for the rectangle asked. It holds its decoder.
#pragma once

#include <wincodec.h>

#include "eel/colour.h"

class WicDecoder;

// A new frame of `decoder`, which must be initialised; E_OUTOFMEMORY when
// there is no memory for it.
HRESULT MakeWicFrame(WicDecoder* decoder, IWICBitmapFrameDecode** frame);

// `colours` into `palette`, as both the decoder's frame and a client ask.
HRESULT CopyColours(const ColourTable& colours, IWICPalette* palette);
