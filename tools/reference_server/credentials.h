#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::reference {

// Passwords are kept as salted PBKDF2-SHA256 hashes; tokens as SHA-256 hashes of 256-bit random values.
struct PasswordHash
{
    QByteArray salt; // 16 random bytes
    int iterations = 0;
    QByteArray hash; // 32 bytes
};

// Current guidance for PBKDF2-SHA256: at least 600,000 iterations. Hashes made with fewer are
// replaced at the account's next good sign-in.
constexpr int defaultPasswordIterations = 600'000;

PasswordHash hashPassword(const QString &password, int iterations = defaultPasswordIterations);
bool verifyPassword(const QString &password, const PasswordHash &stored);
// A hash nothing matches, with the cost of a real one: checked when a name is unknown.
PasswordHash decoyHash(int iterations);

// A new token: 32 random bytes from the system's secure source, as URL-safe Base64 text.
QString newToken();
QByteArray tokenHash(const QString &token);

// Constant-time comparison of two byte strings of any length.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace orvane::reference
