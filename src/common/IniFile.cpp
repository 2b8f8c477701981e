/*
 * Parses an INI file into ordered sections and entries, answers lookups and changes in memory, and
 * writes the text back as UTF-8. Changes made with setValue() and removeKey() reach the disk only
 * through save(). The static read, write and remove each load the whole file for one key, so
 * several changes are cheaper on one object. Since decode() also accepts GB18030, saving such a
 * file converts it to UTF-8.
 */
#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QString text = decode(f.readAll());
    Section *current = nullptr;
    // Blank and comment lines wait here until the next section header takes them as its leading
    // lines.
    QStringList pending;
    for (QString line : text.split(u'\n')) {
        // The split is on the line feed alone, so files with Windows line endings still carry a
        // carriage return here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}, pending});
            pending.clear();
            // Adding a section may move the vector's elements, so the pointer is taken anew after
            // each one.
            current = &m_sections.back();
        } else if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) {
            pending << line;
        } else if (current) {
            // Only the first equals sign separates: "a=b=c" gives key "a" with value "b=c". A line
            // without one is a key with an empty value.
            const int eq = line.indexOf(u'=');
            const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
            const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
            // A repeated key, in whatever case, overwrites the earlier value but keeps the earlier
            // position and spelling.
            if (auto *e = [&]() -> Entry * {
                    for (auto &x : current->entries)
                        if (x.key.compare(key, Qt::CaseInsensitive) == 0)
                            return &x;
                    return nullptr;
                }())
                e->value = value;
            else
                current->entries.push_back({key, value});
        }
    }
    // Without a section there is no header to carry the comments, so a file made only of them
    // keeps them here.
    if (m_sections.empty())
        m_header = pending;
    // Trailing blank lines are not kept; save() writes one between sections.
}

QString IniFile::decode(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // UTF-8 is tried first because GBK text with Chinese characters rarely forms valid UTF-8.
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder call returns a lazy result; storing it as a QString runs the conversion, which
    // hasError() depends on.
    QString s = utf8(b);
    if (!utf8.hasError())
        return s;
    // GB18030 includes GBK. Whether Qt offers it depends on how it was built, hence the validity
    // check and the local encoding as a last resort.
    auto gbk = QStringDecoder("GB18030");
    if (gbk.isValid())
        return gbk(b);
    return QString::fromLocal8Bit(b);
}

// The pointer holds only until a section is added or removed.
IniFile::Section *IniFile::find(const QString &section)
{
    for (auto &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    // The cast is sound because the other overload changes nothing.
    return const_cast<IniFile *>(this)->find(section);
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.push_back({section, {}, {}});
        s = &m_sections.back();
    }
    for (auto &e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The key keeps its spelling and place in the file.
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    if (Section *s = find(section))
        std::erase_if(s->entries, [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const auto &s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            out << e.key;
    return out;
}

bool IniFile::save(QString *error) const
{
    QString text;
    for (const QString &l : m_header)
        text += l + u'\n';
    bool first = true;
    for (const auto &s : m_sections) {
        if (!first && (s.leading.isEmpty() || !s.leading.last().trimmed().isEmpty()))
            text += u'\n';
        first = false;
        for (const QString &l : s.leading)
            text += l + u'\n';
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const auto &e : s.entries)
            text += e.key + u'=' + e.value + u'\n';
    }
    QSaveFile f(m_path);
    // Nothing replaces the old file until commit() succeeds, so a failure at any of the three
    // steps leaves it as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QString IniFile::read(const QString &path, const QString &section, const QString &key, const QString &def)
{
    return IniFile(path).value(section, key, def);
}

bool IniFile::write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile f(path);
    f.setValue(section, key, value);
    return f.save();
}

bool IniFile::remove(const QString &path, const QString &section, const QString &key)
{
    IniFile f(path);
    // An absent key is no failure: the result tells only whether the save worked.
    f.removeKey(section, key);
    return f.save();
}
