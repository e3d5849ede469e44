#pragma once

#include <string>

namespace tvn::platform::posix {

// The name of a named object as this process sees it: TVN_OBJECT_NAMESPACE, when set, followed
// by the name the caller gave.
std::string QualifiedObjectName(const std::string& name);

// The folder of this user's named objects ($XDG_RUNTIME_DIR/tavrin, else /dev/shm/tavrin-<uid>,
// else /tmp/tavrin-<uid>), created with mode 0700 when missing; empty (with a debug message)
// when none can be created or the folder is not a directory of this user.
std::string ObjectFolder();

// The path of the file that stands for a named object: the qualified name with every character
// outside [A-Za-z0-9._-] written as %XX, so that any name gives one plain file in the folder.
std::string ObjectFilePath(const std::string& folder, const std::string& name,
                           const std::string& suffix);

// Opens (with O_CREAT when create is set) a regular file of this user with mode 0600, refusing
// symbolic links and files owned by anyone else; -1 on failure, errno set.
int OpenPrivateFile(const std::string& path, bool create);

// True when `path` names the file open as `fd` (it was not removed or replaced meanwhile).
bool IsFileAt(int fd, const std::string& path);

// flock, repeated when a signal interrupts it.
int FlockRetrying(int fd, int operation);

}  // namespace tvn::platform::posix
