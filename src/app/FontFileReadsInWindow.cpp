// Linked into the window's executable only (not a library, whose object
// nobody would pull in): Qt's font engine and fontconfig call FT_New_Face,
// and the executable's definition comes first in the dynamic lookup, so every
// font file is read on demand instead of mapped (platform/FontFileReads.h).
#include "platform/FontFileReads.h"

extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    return platform::OpenFaceByReads(library, path, index, face);
}
