#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {

// Opens a face of a font file as FT_New_Face does, but FreeType reads the
// bytes it needs with pread() instead of mapping the file. The kernel maps
// 64 KiB around every page touched in a mapped file: each CJK glyph drawn
// from the 19 MB Noto CJK collection cost 64 KiB of resident memory, 7 MB
// for the window at rest; read on demand, a glyph costs its own bytes.
// The file stays open (close-on-exec) until FreeType closes the face.
FT_Error OpenFaceByReads(FT_Library library, const char* path, FT_Long index, FT_Face* face);

// Puts FreeType's own default back for CFF faces: no stem darkening. Qt
// turns darkening on for its library, and for a darkened face it blends
// every glyph pixel gamma-corrected, through lookup tables: five times the
// cost of the plain blend. The window's face (Noto CJK) is CFF, and at the
// line rate the log and the table draw new glyphs every frame. Undarkened
// CFF text is what FreeType draws for other toolkits.
void UseUndarkenedCff(FT_Library library);

} // namespace platform
