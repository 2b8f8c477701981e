/*
 * Reads and writes the pick lists straight through config.ini, keeping no copy here, so add()
 * judges duplicates by what the file holds at that moment.
 */
#include "patients/PickLists.h"

#include "common/DataRoutines.h"
#include "common/IniFile.h"

QStringList PickLists::entries(const QString &section) const
{
    return IniFile(m_folder.configFile()).keys(section);
}

bool PickLists::usable(const QString &text)
{
    // Only the start of the trimmed text is tested for the comment and section marks, so "a;b"
    // passes while " ;b" does not.
    const QString t = text.trimmed();
    return !t.isEmpty() && !t.contains(u'=') && !t.contains(u'\n') && !t.contains(u'\r') && !t.startsWith(u';')
        && !t.startsWith(u'#') && !t.startsWith(u'[');
}

PickLists::AddResult PickLists::add(const QString &section, const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return AddResult::Empty;
    // The file matches keys without regard to case, so the list does too.
    for (const QString &e : entries(section))
        if (e.compare(t, Qt::CaseInsensitive) == 0)
            return AddResult::Exists;
    // Tested after the duplicates, so an entry already listed reports Exists.
    if (!usable(t))
        return AddResult::Unusable;
    return IniWriteKey(m_folder, section, t) ? AddResult::Added : AddResult::WriteFailed;
}

bool PickLists::remove(const QString &section, const QString &entry) const
{
    return IniDeleteKey(m_folder, section, entry);
}
