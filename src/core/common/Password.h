#pragma once
// Operator passwords: stored as Argon2id hashes (libsodium). An empty stored value means
// "no password". A stored value that is not a hash (a shop brought over from plain-text
// passwords) is compared exactly once and reported as needing an upgrade.

#include <QString>

namespace Password {

// Hash of a password; an empty password stays empty (no password).
QString Hash(const QString &plain);
bool IsHash(const QString &stored);

enum class Check { Wrong, Ok, OkNeedsUpgrade };
Check Verify(const QString &stored, const QString &typed);

} // namespace Password
