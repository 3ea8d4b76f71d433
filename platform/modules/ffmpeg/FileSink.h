#pragma once
// The file a muxer writes, through our own I/O so that a full disk never
// leaves an unreadable file:
// - a reserve of disk space is kept allocated past the end of the file; when
//   the disk can no longer grow it, the recording is ended while the trailer
//   still fits into the reserve;
// - where even that fails (a file system without reservations, or a trailer
//   larger than the reserve), the file is cut back to the end of the last
//   piece the muxer handed over whole, so a half-written fragment, cluster
//   or tag never ends it.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>
#include <string>

namespace ombrilo::capture_ffmpeg {

class FileSink {
public:
    FileSink() = default;
    ~FileSink() { Close(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Creates (or empties) the file. Returns 0 or a negative AVERROR.
    int Open(const std::string& path);
    AVIOContext* Context() const { return m_io; }

    // The muxer has handed over a whole piece (header, packet, fragment):
    // the file as it is now is a readable end.
    void MarkWhole();
    // The disk could not grow the reserve: end the recording now.
    bool LowOnSpace() const { return m_low; }

    // Flushes and closes. After a failed write the file is cut back to the
    // last whole piece; either way the reserve past the end is given back.
    // Returns the file's final size, or -1.
    int64_t Close();

    // Bytes kept free past the end while recording.
    static int64_t ReserveFor(int64_t fileBytes);

private:
    static int WriteCb(void* opaque, uint8_t* buf, int size);
    static int ReadCb(void* opaque, uint8_t* buf, int size);
    static int64_t SeekCb(void* opaque, int64_t offset, int whence);
    int Write(const uint8_t* buf, int size);
    void KeepReserve(int64_t upTo);

    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    int64_t m_pos = 0;       // where the next write goes
    int64_t m_end = 0;       // the furthest byte written
    int64_t m_whole = 0;     // the end of the last whole piece
    int64_t m_reserved = 0;  // space is allocated up to here
    bool m_reserving = true;
    bool m_low = false;
    bool m_failed = false;
};

}  // namespace ombrilo::capture_ffmpeg
