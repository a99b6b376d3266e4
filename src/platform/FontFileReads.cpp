#include "platform/FontFileReads.h"

#include FT_MODULE_H
#include FT_DRIVER_H

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A count of 0 is a seek: 0 for success.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // FreeType treats a short read as the error it is
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void CloseStream(FT_Stream stream) {
    // FreeType calls this once, last, for a face it opened or failed to.
    ::close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

} // namespace

namespace platform {

FT_Error OpenFaceByReads(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    // FT_Open_Face refuses these before it owns the stream, which would leak.
    if (!library || !face || !path)
        return FT_Err_Invalid_Argument;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->descriptor.value = fd;
    stream->read = ReadAt;
    stream->close = CloseStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // On failure FreeType has closed the stream already.
    return FT_Open_Face(library, &args, index, face);
}

void UseUndarkenedCff(FT_Library library) {
    const FT_Bool noDarkening = 1;
    FT_Property_Set(library, "cff", "no-stem-darkening", &noDarkening); // no CFF driver: nothing to undarken
}

} // namespace platform
