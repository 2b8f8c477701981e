#pragma once

#include <QString>

// Passwords are kept only as argon2id hashes (libsodium's string format).
namespace PasswordHash {
// The stored form of a password; empty when hashing failed (out of memory).
QString hash(const QString &password);
bool verify(const QString &stored, const QString &password);
} // namespace PasswordHash
