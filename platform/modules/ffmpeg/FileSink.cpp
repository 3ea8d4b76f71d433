#include "platform/modules/ffmpeg/FileSink.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr int kBufferSize = 64 * 1024;
constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kTopUp = 256 * 1024;

}  // namespace

int64_t FileSink::ReserveFor(int64_t fileBytes) {
    // Room for the trailer: the fragment or cluster the muxer still holds
    // (about a second of the stream) and the index, which grows with the file.
    return std::min<int64_t>(8 * kMiB + fileBytes / 64, 64 * kMiB);
}

int FileSink::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) return AVERROR(errno);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer) m_io = avio_alloc_context(buffer, kBufferSize, 1, this, ReadCb, WriteCb, SeekCb);
    if (!m_io) {
        av_free(buffer);
        ::close(m_fd);
        m_fd = -1;
        return AVERROR(ENOMEM);
    }
    m_pos = m_end = m_whole = m_reserved = 0;
    m_reserving = true;
    m_low = m_failed = false;
    return 0;
}

void FileSink::MarkWhole() {
    if (!m_io) return;
    avio_flush(m_io);
    if (m_io->error < 0) m_failed = true;
    if (!m_failed) m_whole = m_end;
}

void FileSink::KeepReserve(int64_t upTo) {
    if (!m_reserving || m_low) return;
    // Topped up after every few hundred KiB, so a disk filled by someone
    // else ends the recording soon, not after the whole reserve is used.
    const int64_t reserve = ReserveFor(upTo);
    if (m_reserved - upTo >= reserve - kTopUp) return;
    // Kept past the end of the file: the file's size does not change.
    if (fallocate(m_fd, FALLOC_FL_KEEP_SIZE, upTo, reserve) == 0) {
        m_reserved = upTo + reserve;
    } else if (errno == ENOSPC || errno == EDQUOT) {
        m_low = true;
    } else if (errno != EINTR) {
        m_reserving = false;  // no reservations here: a failed write cuts the file back instead
    }
}

int FileSink::Write(const uint8_t* buf, int size) {
    if (m_fd < 0 || m_failed) return AVERROR(EIO);
    KeepReserve(m_pos + size);
    int done = 0;
    while (done < size) {
        const ssize_t n = pwrite(m_fd, buf + done, static_cast<size_t>(size - done), m_pos + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A short write would leave a hole in what the muxer thinks it
            // wrote: every failure ends the file here.
            m_failed = true;
            return n < 0 ? AVERROR(errno) : AVERROR(ENOSPC);
        }
        done += static_cast<int>(n);
    }
    m_pos += size;
    m_end = std::max(m_end, m_pos);
    return size;
}

int FileSink::WriteCb(void* opaque, uint8_t* buf, int size) { return static_cast<FileSink*>(opaque)->Write(buf, size); }

int FileSink::ReadCb(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<FileSink*>(opaque);
    const ssize_t n = pread(self->m_fd, buf, static_cast<size_t>(size), self->m_pos);
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    self->m_pos += n;
    return static_cast<int>(n);
}

int64_t FileSink::SeekCb(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FileSink*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return self->m_end;
        case SEEK_SET: break;
        case SEEK_CUR: offset += self->m_pos; break;
        case SEEK_END: offset += self->m_end; break;
        default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self->m_pos = offset;
    return offset;
}

int64_t FileSink::Close() {
    if (m_fd < 0) return -1;
    if (m_io) {
        avio_flush(m_io);
        if (m_io->error < 0) m_failed = true;
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    const int64_t size = m_failed ? m_whole : m_end;
    // Also gives back the reserve past the end.
    int64_t result = ftruncate(m_fd, size) == 0 ? size : -1;
    if (result < 0) {
        struct stat st {};
        if (fstat(m_fd, &st) == 0) result = st.st_size;
    }
    ::close(m_fd);
    m_fd = -1;
    return result;
}

}  // namespace ombrilo::capture_ffmpeg
