#pragma once

#include <QByteArray>
#include <QString>

namespace storage {

// Why a write to a file, a device, a pipe or standard output failed, from
// errno: short Czech words of the program's own, since the system's Czech
// messages are often not installed.
QString writeErrorReason(int error);

// Why a new file could not be made in `folder` (no room, no free inodes, no
// permission…), from errno and the folder's file system.
QString createReason(const QByteArray& folder, int error, bool permissionDenied = false);

// A folder that takes new names but lets none go (chattr +a), or none at all
// (chattr +i): a temporary file made there could never be removed.
bool keepsEveryName(const QByteArray& folder);

} // namespace storage
