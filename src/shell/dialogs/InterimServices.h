#pragma once
// Stand-ins for the system services until the platform's own land: documents folder, program
// folder (tests put it elsewhere), opening a file with its associated program, version text.
#include <QString>

namespace interim {
QString DocumentsFolder();  // empty when there is none
QString ProgramFolder();    // with a trailing '/'
void SetProgramFolderForTesting(const QString& folder);
bool OpenWithAssociatedProgram(const QString& file);
QString FileVersionText(const QString& programFile);
}  // namespace interim
