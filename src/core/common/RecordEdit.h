#pragma once
// The editing state of one record, shared by every editor of master rows (the grids edited in
// place and the editing dialogs): browsing, modifying a stored record (Edit) or adding a new
// one (Insert). It remembers the values the record held when the edit began, so "modified"
// means "the values differ from the stored ones" (a new record always counts as modified),
// stores through the operation's checks (a refusal keeps the edit and names the field to
// focus), cancels, and decides whether the window may close ("数据已修改，是否保存？").
//
// The editor feeds it the record's values as a list in a fixed order; it never looks at a
// widget. Questions go through the `ask` callback, as with RunAsking.

#include "CheckResult.h"

#include <QVariant>
#include <QVariantList>

class RecordEdit {
public:
    enum class State { Browse, Edit, Insert };

    State state() const { return m_state; }
    bool editing() const { return m_state != State::Browse; }
    // The mode the store runs in: Add while inserting, else Modify.
    EditMode mode() const { return m_state == State::Insert ? EditMode::Add : EditMode::Modify; }
    // The values when the edit began (empty for a new record or while browsing).
    const QVariantList &stored() const { return m_stored; }

    // Starts modifying a stored record holding `stored`. Already editing: nothing changes
    // (true). `stored` empty means there is no record to modify: false, still browsing.
    bool Edit(const QVariantList &stored);
    // Starts a new record. False while another edit is pending (store or cancel it first).
    bool Insert();
    // Adding, or values in `current` that differ from the stored ones (same order).
    bool IsModified(const QVariantList &current) const;

    // Stores through `op` (Add or Modify, with the questions answered Yes so far); its
    // questions go to `ask` (true = Yes). Done: back to browsing. Refused (with the field to
    // focus) or a question answered No: the edit stays. Browsing: Done, `op` not called.
    CheckResult Store(const std::function<CheckResult(EditMode, const Answers &)> &op,
                      const std::function<bool(const CheckResult &)> &ask);
    // Drops the edit and returns the stored values (empty for a new record), which the editor
    // puts back.
    QVariantList Cancel();

    // Before the window closes, with the record's `current` values. Not modified: `discard`
    // runs (the editor puts its stored values back through Cancel) and the window may close.
    // Modified: "数据已修改，是否保存？" through `ask`; Yes runs `store` (true when stored;
    // false keeps the window open), No runs `discard`. Browsing afterwards unless kept open.
    bool MayClose(const QVariantList &current, const std::function<bool(const CheckResult &)> &ask,
                  const std::function<bool()> &store, const std::function<void()> &discard);

    // The question asked before closing over a modified record.
    static CheckResult SaveQuestion();

private:
    State m_state = State::Browse;
    QVariantList m_stored;
};
