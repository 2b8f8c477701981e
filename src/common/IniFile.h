#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// INI text file that keeps sections and keys in file order (pick lists are shown
// in that order), matches names without regard to case as Windows does, writes
// UTF-8 and reads the GBK files of older installations. A missing file reads as empty.
class IniFile {
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    bool exists() const { return m_exists; }

    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes the whole file atomically. Returns false with the reason in error.
    bool save(QString *error = nullptr) const;

    // One-shot helpers: open, read or change one key, save.
    static QString read(const QString &path, const QString &section, const QString &key, const QString &def = {});
    static bool write(const QString &path, const QString &section, const QString &key, const QString &value);
    static bool remove(const QString &path, const QString &section, const QString &key);

    static QString decode(const QByteArray &bytes);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QStringList leading; // comment and blank lines kept as they were
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    QString m_path;
    bool m_exists = false;
    QStringList m_header;
    std::vector<Section> m_sections;
};
