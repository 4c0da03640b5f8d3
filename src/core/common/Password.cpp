/*
 * Hashes and checks operator passwords in libsodium's Argon2id string form, initialising the
 * library on first use. Verify handles empty, hashed and plain-text stored values differently.
 */
#include "Password.h"

#include <sodium.h>
#include <stdexcept>

namespace Password {

static void ensureSodium()
{
    // Being a static local, sodium_init runs once. A failure is remembered, and every later call
    // throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium 初始化失败");
}

QString Hash(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    ensureSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The produced string carries its salt and limits, which is why Verify needs nothing beyond
    // it.
    if (crypto_pwhash_str(out, p.constData(), static_cast<unsigned long long>(p.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("密码加密失败（内存不足）");
    return QString::fromLatin1(out);
}

bool IsHash(const QString &stored)
{
    // Only the Argon2id prefix that Hash writes is recognised as a hash.
    return stored.startsWith(QLatin1String("$argon2id$"));
}

Check Verify(const QString &stored, const QString &typed)
{
    // An empty stored value accepts only an empty entry.
    if (stored.isEmpty())
        return typed.isEmpty() ? Check::Ok : Check::Wrong;
    if (IsHash(stored)) {
        ensureSodium();
        const QByteArray h = stored.toLatin1();
        const QByteArray t = typed.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0
                   ? Check::Ok
                   : Check::Wrong;
    }
    // Plain text from an older database: exact comparison, letter case and spaces count.
    return stored == typed ? Check::OkNeedsUpgrade : Check::Wrong;
}

} // namespace Password
