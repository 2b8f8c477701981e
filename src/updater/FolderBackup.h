#pragma once

#include <QString>

// Copies the program folder into the backup folder as a sub-folder of the same
// name, replacing an earlier backup of that name only once the new copy is whole:
// a failed copy leaves the earlier backup as it was and says which file failed.
namespace FolderBackup {

bool copyProgramFolder(const QString &programFolder, const QString &backupFolder, QString *error);

} // namespace FolderBackup
