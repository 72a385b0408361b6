#pragma once

#include <QString>

namespace vk {

class Prompter;

// Maps ":\Programme" to ":\Program Files" on current Windows; elsewhere the
// path comes back unchanged.
QString MapProgramFilesPath(const QString &path);

// Creates the folder with all missing parents; a failure only shows a warning.
void EnsureDirectory(const QString &folder, Prompter &prompter);

// True when the trimmed name is empty or an existing file; otherwise shows
// "caption\n\nname\n\nexistiert nicht!" and returns false.
bool CheckFileExists(const QString &caption, const QString &fileName, Prompter &prompter);

// Appends the platform's separator unless the path already ends with one.
QString withTrailingSeparator(const QString &path);

} // namespace vk
