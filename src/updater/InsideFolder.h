#pragma once

#include <QString>

// The installer writes and deletes only inside the program folder. A link
// (a symbolic link, or a junction on Windows) in the folder may point anywhere,
// so every path the updater writes is checked with its links resolved.
namespace InsideFolder {

// Whether path itself is a link (followed or dangling).
bool isLink(const QString &path);

// Whether path, every link on its way resolved, lies inside folder (folder
// itself does not count). A part of path that does not exist yet is a plain
// name below the deepest part that does; a dangling link is outside.
bool resolvesInside(const QString &folder, const QString &path);

} // namespace InsideFolder
