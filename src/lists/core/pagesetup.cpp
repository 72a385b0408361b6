/*
 * Reads and writes the page set-up through a ProfileFile, turning margins to and from text in the
 * workstation's number format. load and save open the named file and pass it to read and write.
 * save loads the file before writing, so the keys it sets join what the file already holds.
 */
#include "pagesetup.h"

#include "common/profilefile.h"
#include "common/regionalsettings.h"

namespace vk {

namespace {

double readMargin(const ProfileFile &settings, const RegionalSettings &regional, const char *key, double def)
{
    // A missing key and a key of only blanks both give the default, and so does text the regional
    // format cannot parse: "abc" leaves marginLeft at 1.5.
    const QString text = settings.readString(kPreviewSection, QString::fromLatin1(key)).trimmed();
    if (text.isEmpty())
        return def;
    return regional.parseDouble(text).value_or(def);
}

} // namespace

PageSetup PageSetup::read(const ProfileFile &settings, const RegionalSettings &regional)
{
    PageSetup setup;
    setup.marginLeft = readMargin(settings, regional, "PrintMarginLeft", setup.marginLeft);
    setup.marginRight = readMargin(settings, regional, "PrintMarginRight", setup.marginRight);
    setup.marginTop = readMargin(settings, regional, "PrintMarginTop", setup.marginTop);
    setup.marginBottom = readMargin(settings, regional, "PrintMarginBottom", setup.marginBottom);
    // Only the presence of the key counts as a choice, so a stored 0 still means portrait was
    // chosen.
    setup.orientationChosen = settings.hasKey(kPreviewSection, QStringLiteral("SeiteOrientation"));
    setup.landscape = settings.readInteger(kPreviewSection, QStringLiteral("SeiteOrientation"), 0) != 0;
    return setup;
}

void PageSetup::write(ProfileFile &settings, const RegionalSettings &regional) const
{
    settings.writeString(kPreviewSection, QStringLiteral("PrintMarginLeft"), regional.formatGeneral(marginLeft));
    settings.writeString(kPreviewSection, QStringLiteral("PrintMarginRight"), regional.formatGeneral(marginRight));
    settings.writeString(kPreviewSection, QStringLiteral("PrintMarginTop"), regional.formatGeneral(marginTop));
    settings.writeString(kPreviewSection, QStringLiteral("PrintMarginBottom"), regional.formatGeneral(marginBottom));
    // An unchosen orientation writes nothing, so a key already in the loaded file stays as it was.
    if (orientationChosen)
        settings.writeInteger(kPreviewSection, QStringLiteral("SeiteOrientation"), landscape ? 1 : 0);
}

PageSetup PageSetup::load(const QString &settingsFile, const RegionalSettings &regional)
{
    ProfileFile file(settingsFile);
    file.load();
    return read(file, regional);
}

bool PageSetup::save(const QString &settingsFile, const RegionalSettings &regional) const
{
    ProfileFile file(settingsFile);
    file.load();
    write(file, regional);
    return file.save();
}

} // namespace vk
