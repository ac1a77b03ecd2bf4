/*
 * Turns the data archive's path into a lock directory and name, asks one process-wide lock object
 * for them, and maps the answer to a WorldLockResult. Both ways of failing also fill the caller's
 * optional error text, which names the lock path.
 */
#include "server/frame/world_lock.h"

#include <cerrno>
#include <cstring>

#include "platform/instance_lock.h"
#include "platform/save_file.h"
#include "server/world/persistence/world_save.h"

namespace {

// The static is built at the first call and lives until the process exits, so the lock outlasts
// the TakeWorldLock call that acquired it.
platform::InstanceLock& TheWorldLock() {
    static platform::InstanceLock lock;
    return lock;
}

// The lock's name: the archive's file name without its extension ("zqdemo").
std::string LockName(const std::string& archivePath) {
    const std::string path = PathBesideArchive(archivePath, "");
    const size_t slash = path.find_last_of('/');
    // With "data/zqdemo" the last slash is at 4, so substr(5) gives "zqdemo"; a path without a
    // slash is already the name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string WorldLockPath(const std::string& archivePath) {
    return PathBesideArchive(archivePath, ".lock");
}

WorldLockResult TakeWorldLock(const std::string& archivePath, std::string* error) {
    const std::string path = WorldLockPath(archivePath);
    const std::string dir = platform::DirectoryOf(path);
    // Cleared so that the message below cannot report an error left by an earlier call; if it is
    // still 0 after the failure, EIO's text is used.
    errno = 0;
    switch (TheWorldLock().TryAcquire(dir, LockName(archivePath))) {
        case platform::InstanceLock::Result::kAcquired:
            return WorldLockResult::kTaken;
        case platform::InstanceLock::Result::kHeldElsewhere:
            if (error) {
                *error = "another copy of the game runs in " + dir + " (it holds " + path +
                         "): this one ends without loading or saving the world";
            }
            return WorldLockResult::kHeldElsewhere;
        case platform::InstanceLock::Result::kUnavailable:
            break;
    }
    if (error) {
        *error = "cannot take the world lock " + path + " (" + std::strerror(errno ? errno : EIO) +
                 "): without it the world could not be saved there, so the game does not start";
    }
    return WorldLockResult::kUnavailable;
}
