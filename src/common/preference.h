#pragma once

#include "profilefile.h"

#include <QString>
#include <type_traits>

namespace vk {

// The sections of the per-user settings file (<user>.CFG), each named once.
inline const QString kInvSettingsSection = QStringLiteral("InvSettings");

// One key of a settings file, declared once with its section, its type and
// its default; the tables of keys live beside the options they fill.
template<typename T>
struct Preference
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, QString>,
                  "a settings file keeps flags, integers and texts");

    QString section;
    QString key;
    T defaultValue{};

    T read(const ProfileFile &file) const { return read(file, defaultValue); }

    // For keys whose default is only known at run time (a window's place).
    T read(const ProfileFile &file, const T &fallback) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return file.readBool(section, key, fallback);
        else if constexpr (std::is_same_v<T, int>)
            return file.readInteger(section, key, fallback);
        else
            return file.readString(section, key, fallback);
    }

    void write(ProfileFile &file, const T &value) const
    {
        if constexpr (std::is_same_v<T, bool>)
            file.writeBool(section, key, value);
        else if constexpr (std::is_same_v<T, int>)
            file.writeInteger(section, key, value);
        else
            file.writeString(section, key, value);
    }
};

} // namespace vk
