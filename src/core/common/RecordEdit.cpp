/*
 * Tracks one record's edit state and its values at edit start. Edit and Insert begin an edit, and
 * IsModified compares values. Store or Cancel returns to browsing, and MayClose combines these
 * before a window closes.
 */
#include "RecordEdit.h"

bool RecordEdit::Edit(const QVariantList &stored)
{
    // A second Edit keeps the values remembered first.
    if (editing())
        return true;
    if (stored.isEmpty())
        return false;
    m_stored = stored;
    m_state = State::Edit;
    return true;
}

bool RecordEdit::Insert()
{
    if (editing())
        return false;
    m_stored.clear();
    m_state = State::Insert;
    return true;
}

bool RecordEdit::IsModified(const QVariantList &current) const
{
    if (m_state == State::Insert)
        return true;
    if (m_state == State::Browse)
        return false;
    // Only the positions both lists share are compared.
    for (int i = 0; i < current.size() && i < m_stored.size(); ++i)
        if (current.at(i) != m_stored.at(i))
            return true;
    return false;
}

CheckResult RecordEdit::Store(const std::function<CheckResult(EditMode, const Answers &)> &op,
                              const std::function<bool(const CheckResult &)> &ask)
{
    if (!editing())
        return CheckResult::Done();
    const EditMode m = mode();
    // The mode is fixed before op runs.
    const CheckResult r = RunAsking([&](const Answers &yes) { return op(m, yes); }, ask);
    // Only a successful store ends the edit; a refusal keeps the stored values.
    if (r.ok()) {
        m_state = State::Browse;
        m_stored.clear();
    }
    return r;
}

QVariantList RecordEdit::Cancel()
{
    const QVariantList stored = m_stored;
    m_state = State::Browse;
    m_stored.clear();
    return stored;
}

bool RecordEdit::MayClose(const QVariantList &current, const std::function<bool(const CheckResult &)> &ask,
                          const std::function<bool()> &store, const std::function<void()> &discard)
{
    // A false result from store keeps both the window and the edit.
    if (IsModified(current) && ask(SaveQuestion()))
        return store();
    discard();
    // When discard has already called Cancel, it is not repeated.
    if (editing())
        Cancel();
    return true;
}

CheckResult RecordEdit::SaveQuestion()
{
    return CheckResult::Ask(Question::SaveChanges, QStringLiteral("数据已修改，是否保存？"));
}
