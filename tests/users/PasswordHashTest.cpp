/*
 * Checks that a password hash is a salted argon2id string that hides the clear text, has at most
 * 128 characters, accepts its own password and rejects a near miss.
 */
#include "support/TestMain.h"

#include "common/PasswordHash.h"

#include <QTest>

class PasswordHashTest : public QObject {
    Q_OBJECT
private slots:
    void hashAndVerify()
    {
        const QString h = PasswordHash::hash(QStringLiteral("580917"));
        QVERIFY(h.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!h.contains(QStringLiteral("580917")));
        QVERIFY(h.size() <= 128);
        QVERIFY(PasswordHash::verify(h, QStringLiteral("580917")));
        QVERIFY(!PasswordHash::verify(h, QStringLiteral("580918")));
        QVERIFY(!PasswordHash::verify(h, QString()));
        // Two empty strings would compare equal, so this proves that an empty stored hash is
        // refused, not compared.
        QVERIFY(!PasswordHash::verify(QString(), QString()));
        QVERIFY(!PasswordHash::verify(QStringLiteral("580917"), QStringLiteral("580917"))); // a clear text is no hash
        // Salted: the same password hashes differently each time.
        QVERIFY(PasswordHash::hash(QStringLiteral("580917")) != h);
        // Non-ASCII text and a quote must verify like plain digits.
        const QString cn = PasswordHash::hash(QStringLiteral("密码'; --"));
        QVERIFY(PasswordHash::verify(cn, QStringLiteral("密码'; --")));
    }
};

CLINIC_TEST(PasswordHashTest)
#include "PasswordHashTest.moc"
