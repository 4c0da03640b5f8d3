#pragma once
// Operator look-up and password check of the log-in, without any window.

#include <QString>
#include <optional>

namespace OperLogin {

struct OperatorRow {
    QString operno; // as stored (not as typed)
    QString opername;
    QString pwd; // stored password: empty, a hash, or plain text from an older shop
};

// The operator whose code equals `code` ignoring letter case; nothing for an empty code.
std::optional<OperatorRow> FindOperator(const QString &code);

// True when `typed` is the operator's password (exact, no trimming). A password still kept
// as plain text is replaced by its hash on success.
bool CheckPassword(const OperatorRow &op, const QString &typed);

} // namespace OperLogin
