#pragma once
// The wait cursor while a short piece of work runs on the user-interface thread; it goes
// when the object does, or earlier with release() (before a message is shown).
//
//   WaitCursor wait;
//   qry->loadPaged(GoodsFind::List(code, text));

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void release();

private:
    bool m_on = true;
};
