#pragma once
// Writing a file so that a crash or a failed write never costs the last good copy: the bytes
// go to a temporary file in the same directory, which is flushed to the disk, then renamed
// over the file, and the directory is flushed so that the rename itself survives.
//
// The file operations are a seam: tests put in operations that fail at a chosen step.
#include <initializer_list>
#include <string>

#include "platform/types.h"

namespace platform {

class FileOps {
public:
    virtual ~FileOps() = default;
    // A descriptor opened for writing and reading back (created or truncated), or -1.
    virtual int OpenForWrite(const std::string& path);
    // Writes every byte where the descriptor stands; false on any failure.
    virtual bool Write(int fd, const void* bytes, size_t size);
    // Writes every byte at `offset`, leaving where the descriptor stands; false on any failure.
    virtual bool WriteAt(int fd, u64 offset, const void* bytes, size_t size);
    // Reads exactly `size` bytes at `offset`; false on any failure or an end before them.
    virtual bool ReadAt(int fd, u64 offset, void* bytes, size_t size);
    virtual bool Sync(int fd);
    virtual bool Close(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    // A second name for an existing file (a hard link); fails when `to` exists.
    virtual bool Link(const std::string& from, const std::string& to);
    virtual bool SyncDirectory(const std::string& directory);
    virtual bool Remove(const std::string& path);
};

// The operating system's operations.
FileOps& SystemFileOps();

// The temporary file a safe write of `path` goes through.
std::string TemporaryPathFor(const std::string& path);
// The directory part of a path ("." when it has none).
std::string DirectoryOf(const std::string& path);

// Writes the bytes to `path` the safe way. False, with the reason in `error` (when given),
// when any step failed; the temporary file is then removed and `path` is as it was.
// With `keepOldAs` the file being replaced stays under that name too: the name is added
// just before the rename, so `path` holds a whole file throughout. When it cannot be added
// nothing is replaced.
bool WriteFileSafely(const std::string& path, const void* bytes, size_t size,
                     std::string* error = nullptr, FileOps& ops = SystemFileOps(),
                     const std::string& keepOldAs = std::string());
// The same for a file whose bytes lie in several pieces, written one after another: a large
// file need not be copied into one block first.
struct BytePiece {
    const void* bytes;
    size_t size;
};
bool WriteFileSafely(const std::string& path, std::initializer_list<BytePiece> pieces,
                     std::string* error = nullptr, FileOps& ops = SystemFileOps(),
                     const std::string& keepOldAs = std::string());

// A file written the safe way while it is being made, for a file too large to be held whole
// first: Open makes the temporary file, Append writes the pieces one after another, WriteAt
// and ReadAt reach back into what was written (a header whose sizes are known only at the
// end, a digest over all of it), and Commit flushes the file to the disk and renames it over
// `path` as WriteFileSafely does. The first failure is kept as the reason (Error(), worded as
// WriteFileSafely words it) and removes the temporary file; every step after it does nothing
// and answers false. A writer that ends without Commit removes its temporary file too: `path`
// stays as it was.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string path, FileOps& ops = SystemFileOps());
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool Open();
    bool Append(const void* bytes, size_t size);
    bool WriteAt(u64 offset, const void* bytes, size_t size);
    bool ReadAt(u64 offset, void* bytes, size_t size);
    // With `keepOldAs`, as WriteFileSafely's.
    bool Commit(const std::string& keepOldAs = std::string());
    // Gives the file up: the temporary file is removed, `path` stays as it was.
    void Abandon();
    const std::string& Error() const { return error_; }

private:
    // Keeps the reason of a failed step (with errno's text) and gives the file up.
    bool Fail(const std::string& what);

    std::string path_;
    std::string temp_;
    FileOps& ops_;
    int fd_ = -1;
    bool tempMade_ = false;  // the temporary file exists and is not renamed yet
    std::string error_;
};

// Removes a temporary file a crash during a safe write of `path` left behind; true when
// there was one.
bool RemoveLeftoverTemporary(const std::string& path, FileOps& ops = SystemFileOps());

}  // namespace platform
