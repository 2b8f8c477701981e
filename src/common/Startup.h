#pragma once

#include "data/Database.h"
#include "common/ProgramFolder.h"

#include <QString>

// What start-up does before any window: the program folder with its default
// files, the connection, and a schema that is created or brought up to date.
namespace Startup {

// The program's name where the desktop shows one (task bar, window class,
// message boxes of the program itself).
inline const QString kProgramName = QStringLiteral("rozozirazo");

// Names the application. No display name is set: Qt would append it to every
// window title (" — rozozirazo"), and a caption shows exactly what it says. The
// application name and the desktop file name carry the name instead; without a
// display name of its own, applicationDisplayName() answers the application name.
void nameApplication();

// Call first thing in main(). Without TZ, glibc looks at /etc/localtime again
// on every local date/time conversion (a file system call each time), which
// made sorting or grouping 100,000 rows by a date take over a second. TZ names
// the same file once; a TZ the user set is left alone.
void pinLocalTimeZone();

// Call first thing in main() as well. glibc hands a freed block of more than a
// few megabytes back to the system at once, and the next such block then
// starts on fresh pages, each a page fault; a search narrowing a million rows
// on every keystroke spent most of its time there (67 ms instead of 11).
// Blocks up to 64 MB now come from the heap and freed memory stays with the
// program up to 128 MB before it is handed back.
void keepFreedMemory();
// Hands back to the system what the heap holds freed, once, after a big piece
// of work left its temporaries there (a long list read in, an index built);
// it costs a walk over the heap, so not after every small one.
void giveBackFreedMemory();

// Creates the folder, basedata/ and report/, and writes dentra.dll, config.ini
// and curVer.txt when they are missing. Existing files are never touched.
void prepareFolder(const ProgramFolder &folder, const QString &shippedReportDir = {});

// Connection settings from dentra.dll [database]: driver=sqlite (default) or
// driver=postgres with connect=<libpq connection string or service=name>.
DatabaseOptions databaseOptions(const ProgramFolder &folder);

// Opens the database, creates or upgrades the schema and, on a new database,
// writes the install rows. Returns false with the reason.
bool openDatabase(Database &db, const DatabaseOptions &options, const QString &initialPassword, QString *error,
                  bool *created = nullptr);

// The pick lists a Chinese clinic expects, written into a new config.ini.
void writeDefaultPickLists(const QString &configFile);

} // namespace Startup
