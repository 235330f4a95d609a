#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::reference {

// Passwords are kept as salted PBKDF2-SHA256 hashes; tokens as SHA-256 hashes of 256-bit random values.
struct PasswordHash
{
    QByteArray salt;   // 16 random bytes
    int iterations = 0;
    QByteArray hash;   // 32 bytes
};

PasswordHash hashPassword(const QString &password, int iterations = 100000);
bool verifyPassword(const QString &password, const PasswordHash &stored);

// A new token: 32 random bytes from the system's secure source, as URL-safe Base64 text.
QString newToken();
QByteArray tokenHash(const QString &token);

// Constant-time comparison of two byte strings of any length.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace orvane::reference
