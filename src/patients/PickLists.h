#pragma once

#include "common/ProgramFolder.h"

#include <QString>
#include <QStringList>

// The pick lists of the patient form in config.ini: one section per list
// ("Age", "Address", "Hz_source", "Hy_dj", "Hz_type", "Zy", "GJ", "Mz", "whcd"),
// one key with an empty value per entry, shown in file order.
class PickLists {
public:
    enum class AddResult {
        Added,
        Empty,       // nothing typed
        Exists,      // already in the list
        Unusable,    // a text the file cannot hold as an entry
        WriteFailed, // config.ini could not be written
    };

    explicit PickLists(const ProgramFolder &folder) : m_folder(folder) {}

    QStringList entries(const QString &section) const;
    // Adds the trimmed text at the end of the list.
    AddResult add(const QString &section, const QString &text) const;
    bool remove(const QString &section, const QString &entry) const;

    // Whether a text can stand as an entry: an INI key ends at "=" and a line
    // starting with ";", "#" or "[" is not a key at all.
    static bool usable(const QString &text);

private:
    ProgramFolder m_folder;
};
