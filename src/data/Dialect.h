#pragma once

#include <QString>

// What differs between the two engines the program runs on. Everything else is
// plain SQL that both understand.
enum class Engine { SQLite, PostgreSQL };

class Dialect {
public:
    explicit Dialect(Engine engine = Engine::SQLite) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // "col LIKE :p ESCAPE '\'" (ILIKE on PostgreSQL so both ignore letter case).
    QString like(const QString &column, const QString &placeholder) const;
    // Escapes % _ and \ in user text for use with like().
    static QString escapeLike(const QString &text);
    // "%text%" ready to bind to like().
    static QString containsPattern(const QString &text);
    static QString startsPattern(const QString &text);

    QString year(const QString &expr) const;
    QString month(const QString &expr) const;
    QString day(const QString &expr) const;
    // The day of a date/time value as a date/time at midnight; compare it with a bound QDate.
    QString dateOf(const QString &expr) const;
    // The day of a date/time value as text "yyyy-MM-dd", for pattern searches on dates.
    QString dateText(const QString &expr) const;
    QString limit(int rows) const { return QStringLiteral(" LIMIT %1").arg(rows); }
    QString boolLiteral(bool v) const;

private:
    Engine m_engine;
};
