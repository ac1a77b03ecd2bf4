#include "platform/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/file_size_limit.h"

namespace platform {

int FileOps::OpenForWrite(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

namespace {

// Moves `size` bytes through `move` (a read or a write of the bytes from `done` on, at
// `offset` + `done`), again after a part or an interruption; false on a failure or an end of the
// file before them.
template <class Move>
bool MoveAll(u64 offset, size_t size, Move move) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = move(done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool FileOps::Write(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    return MoveAll(0, size, [&](size_t done, off_t) { return ::write(fd, p + done, size - done); });
}

bool FileOps::WriteAt(int fd, u64 offset, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    return MoveAll(offset, size,
                   [&](size_t done, off_t at) { return ::pwrite(fd, p + done, size - done, at); });
}

bool FileOps::ReadAt(int fd, u64 offset, void* bytes, size_t size) {
    char* p = static_cast<char*>(bytes);
    return MoveAll(offset, size,
                   [&](size_t done, off_t at) { return ::pread(fd, p + done, size - done, at); });
}

bool FileOps::Sync(int fd) {
    return ::fsync(fd) == 0;
}

bool FileOps::Close(int fd) {
    return ::close(fd) == 0;
}

bool FileOps::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool FileOps::SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileOps::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

FileOps& SystemFileOps() {
    static FileOps ops;
    return ops;
}

std::string TemporaryPathFor(const std::string& path) {
    return path + ".tmp";
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteFileSafely(const std::string& path, const void* bytes, size_t size, std::string* error,
                     FileOps& ops, const std::string& keepOldAs) {
    return WriteFileSafely(path, {BytePiece{bytes, size}}, error, ops, keepOldAs);
}

bool WriteFileSafely(const std::string& path, std::initializer_list<BytePiece> pieces,
                     std::string* error, FileOps& ops, const std::string& keepOldAs) {
    SafeFileWriter file(path, ops);
    bool written = file.Open();
    for (const BytePiece& piece : pieces)
        written = written && file.Append(piece.bytes, piece.size);
    written = written && file.Commit(keepOldAs);
    if (!written && error) *error = file.Error();
    return written;
}

SafeFileWriter::SafeFileWriter(std::string path, FileOps& ops)
    : path_(std::move(path)), temp_(TemporaryPathFor(path_)), ops_(ops) {}

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

bool SafeFileWriter::Fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno ? errno : EIO);
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (fd_ >= 0) ops_.Close(fd_);
    fd_ = -1;
    if (tempMade_) ops_.Remove(temp_);
    tempMade_ = false;
}

bool SafeFileWriter::Open() {
    // A write past the file-size limit then fails with EFBIG and is reported, instead of
    // ending the process with the old copy's replacement half written.
    IgnoreFileSizeSignal();
    errno = 0;
    fd_ = ops_.OpenForWrite(temp_);
    if (fd_ < 0) return Fail("cannot create " + temp_);
    tempMade_ = true;
    return true;
}

bool SafeFileWriter::Append(const void* bytes, size_t size) {
    if (fd_ < 0) return false;
    errno = 0;
    return ops_.Write(fd_, bytes, size) || Fail("cannot write " + temp_);
}

bool SafeFileWriter::WriteAt(u64 offset, const void* bytes, size_t size) {
    if (fd_ < 0) return false;
    errno = 0;
    return ops_.WriteAt(fd_, offset, bytes, size) || Fail("cannot write " + temp_);
}

bool SafeFileWriter::ReadAt(u64 offset, void* bytes, size_t size) {
    if (fd_ < 0) return false;
    errno = 0;
    return ops_.ReadAt(fd_, offset, bytes, size) || Fail("cannot read back " + temp_);
}

bool SafeFileWriter::Commit(const std::string& keepOldAs) {
    if (fd_ < 0) return false;
    errno = 0;
    if (!ops_.Sync(fd_)) return Fail("cannot flush " + temp_ + " to the disk");
    const int fd = fd_;
    fd_ = -1;
    if (!ops_.Close(fd)) return Fail("cannot close " + temp_);
    bool kept = false;
    if (!keepOldAs.empty()) {
        errno = 0;
        kept = ops_.Link(path_, keepOldAs);
        // Nothing to keep when there is no old file (it was removed meanwhile).
        if (!kept && errno != ENOENT) return Fail("cannot keep " + path_ + " as " + keepOldAs);
    }
    if (!ops_.Rename(temp_, path_)) {
        Fail("cannot rename " + temp_ + " to " + path_);
        if (kept) ops_.Remove(keepOldAs);
        return false;
    }
    tempMade_ = false;
    // The new file is in place; a directory that cannot be flushed may still lose the rename
    // in a crash, which leaves the last save, so it is reported but the write stands.
    if (!ops_.SyncDirectory(DirectoryOf(path_)))
        return Fail(path_ + " is in place, but its directory " + DirectoryOf(path_) +
                    " cannot be flushed to the disk");
    return true;
}

bool RemoveLeftoverTemporary(const std::string& path, FileOps& ops) {
    struct stat st {};
    const std::string temp = TemporaryPathFor(path);
    if (::stat(temp.c_str(), &st) != 0) return false;
    return ops.Remove(temp);
}

}  // namespace platform
