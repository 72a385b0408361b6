#pragma once

#include <QString>

namespace vk {

class ProfileFile;
class RegionalSettings;

// The page set-up of the printed lists: margins in centimetres from the
// paper edge and the orientation, remembered per user in section
// "PreviewForm" of the user settings file.
struct PageSetup
{
    double marginLeft = 1.5;
    double marginRight = 1.0;
    double marginTop = 0.5;
    double marginBottom = 0.5;
    bool landscape = false;
    // Whether the user chose the orientation; when not, a list wider than
    // the short side of the paper is printed in landscape.
    bool orientationChosen = false;

    // Missing keys give the defaults; numbers in the workstation's format.
    static PageSetup read(const ProfileFile &settings, const RegionalSettings &regional);
    void write(ProfileFile &settings, const RegionalSettings &regional) const;
    // Reads the user settings file; defaults when it cannot be read.
    static PageSetup load(const QString &settingsFile, const RegionalSettings &regional);
    // Writes the keys into the user settings file; false when it could not be saved.
    bool save(const QString &settingsFile, const RegionalSettings &regional) const;

    bool operator==(const PageSetup &) const = default;
};

inline const QString kPreviewSection = QStringLiteral("PreviewForm");

} // namespace vk
