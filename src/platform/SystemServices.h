#pragma once
// The system services the program uses: the user's documents folder, the program's own folder
// and file, opening a file with the program the desktop associates with it, and writing a file.
#include <QString>
#include <optional>

class AtomicFileWriter;
class QFile;

// The user's documents folder; nothing when the system names none or the folder does not exist.
std::optional<QString> DocumentsFolder();

// The folder that holds the program file. Tests may put another folder in its place (an empty
// text gives the real one back).
QString ProgramFolder();
void SetProgramFolderForTesting(const QString& folder);

// The running program file's full path.
QString ProgramFilePath();

// Opens an existing file with its associated program; false when the file does not exist or
// nothing could be started for it.
bool OpenWithAssociatedProgram(const QString& path);

// Opens `file`, which holds its name, for reading when the name stands for a regular file. A pipe,
// a device or a folder fails at once: opening a pipe would wait for a writer for ever. `error`
// gets the system's words for a failure.
bool OpenFileForReading(QFile& file, QString* error = nullptr);

// The message for a file that cannot be created: `Cannot create file "<name>". <reason>`, the
// same for every kind of file the program saves.
QString CreateFailureMessage(const QString& fileName, const QString& reason);

// Why `file` could not be opened for writing, in the words every save uses: "Access denied" for a
// read-only file, the system's words otherwise.
QString CreateFailureReason(const AtomicFileWriter& file);

// Opens `file` for writing. A read-only file is not opened (the superuser included) and counts as
// a file that cannot be created; `failure` then gets the message that says so, with "Access
// denied" for a read-only file and the system's words otherwise.
bool OpenForWriting(AtomicFileWriter& file, QString* failure = nullptr);

// Writes the `size` bytes at `data` as the file `target`, replacing a file of that name whole or
// not at all. False when the target cannot be created (a folder, a read-only file, a folder that
// does not exist or takes no new files) or not written whole (a full disk); `failure` then gets
// the message that says so.
bool WriteFileWhole(const QString& target, const char* data, qint64 size, QString* failure = nullptr);
