// Linked into the window's executable only (not a library, whose object
// nobody would pull in): Qt's font engine and fontconfig call FT_New_Face,
// and the executable's definition comes first in the dynamic lookup, so every
// font file is read on demand instead of mapped (platform/FontFileReads.h).
// The library Qt passes is the one it draws with: CFF faces go undarkened
// before Qt asks the driver how to blend them.
#include "platform/FontFileReads.h"

extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    platform::UseUndarkenedCff(library);
    return platform::OpenFaceByReads(library, path, index, face);
}
