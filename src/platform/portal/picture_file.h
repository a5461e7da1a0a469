#pragma once
// The picture file a portal's answer names. Whatever it names is only read;
// it is removed only when it is plainly the portal's own file for this
// request, since a portal that misbehaves may name any file of the user's.

#include <QString>

#include <ctime>

#include "portal/screenshot.h"

namespace portal {

// Now, on the clock the file system stamps files with; taken before the
// request is sent, so a file written for the request is not older.
timespec RequestTime();

// Reads the picture at path; a pipe, a device or a folder is refused before
// anything is read from it. The file is removed when the picture
// decoded and the file is a plain file of this user's, directly in a folder
// portals write to (/tmp, or TMPDIR), written no earlier than sentAt.
ScreenshotOutcome ReadPictureFile(const QString& path, const timespec& sentAt);

}  // namespace portal
