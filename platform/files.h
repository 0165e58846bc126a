// Stand-ins for the kernel and run-time file calls the utilities library makes.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace platform {

// Drive types as the system reports them.
enum DriveType : unsigned {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};

// The type of the drive whose root is given ("a:\").
unsigned GetDriveType(const wchar_t* root);

// Opens an existing file for writing, sets its end at `length` and closes it.
bool TruncateFile(const wchar_t* path, uint64_t length);

// Creates a new, empty file that only its owner may read and write. Fails with
// kExists when anything (file, directory, link, even a dangling one) has the
// name: a link planted there is never followed.
enum class NewFileOutcome { kCreated, kExists, kFailed };
NewFileOutcome CreateNewFile(const wchar_t* path);

// Removes a file.
bool DeleteFile(const wchar_t* path);

// Reopens an existing file ("rb+"), commits it to disk and closes it.
bool CommitFile(const wchar_t* path);

// Whether the path names an existing file or folder: a link counts as what it
// leads to, and a device, pipe or socket as neither.
bool IsFileOrFolder(const wchar_t* path);

// Opens `stream` on the file a program path (wide text) names, in `mode`.
void OpenStream(std::fstream& stream, const std::wstring& path, std::ios_base::openmode mode);

// The process's working folder; none when it has none.
std::optional<std::wstring> WorkingFolder();

}  // namespace platform
