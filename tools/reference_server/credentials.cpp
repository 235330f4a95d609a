/*
 * Turns passwords into salted, deliberately slow hashes and checks them, and makes random tokens
 * with a fast hash. hashPassword and verifyPassword share derive; salt and iteration count travel
 * in the PasswordHash, so hashes made at different costs stay checkable.
 */
#include "credentials.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/evp.h>

namespace orvane::reference {

namespace {

// count must be a multiple of four: the buffer is filled in whole 32-bit words, so 16 takes four,
// and a remainder would stay uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(out.data());
    QRandomGenerator::system()->fillRange(words, count / int(sizeof(quint32)));
    return out;
}

// PBKDF2-HMAC-SHA256, 32 bytes (OpenSSL's, several times quicker than a generic one at the same cost).
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Runs through all bytes without stopping at a difference, so the time does not tell where the
    // first one lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash h;
    h.salt = randomBytes(16);
    h.iterations = iterations;
    h.hash = derive(password, h.salt, iterations);
    return h;
}

bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    if (stored.iterations <= 0 || stored.salt.isEmpty())
        return false;
    const QByteArray derived = derive(password, stored.salt, stored.iterations);
    // An empty result means that the derivation failed; without this test it would match an empty
    // stored hash.
    return !derived.isEmpty() && constantTimeEquals(derived, stored.hash);
}

PasswordHash decoyHash(int iterations)
{
    PasswordHash h;
    h.salt = randomBytes(16);
    h.iterations = iterations;
    h.hash = randomBytes(32);
    return h;
}

QString newToken() { return QString::fromLatin1(randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)); }

QByteArray tokenHash(const QString &token) { return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256); }

} // namespace orvane::reference
