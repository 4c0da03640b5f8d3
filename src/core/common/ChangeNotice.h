#pragma once
// One notice per saved change, naming the tables it changed, sent after the change was
// committed. The list screens that show those tables follow it (goods, stock, documents), so a
// change saved in one tab shows in every open tab without closing it. Tills' sales, imports,
// opening balances, the cost run and the stock reorganisation send theirs as well.
//
//   t.commit(); ChangeNotice::Send(ChangeNotice::Documents());
//   connect(&ChangeNotice::instance(), &ChangeNotice::changed, this, [](const QStringList &tables) {...});

#include <QObject>
#include <QStringList>

class ChangeNotice : public QObject {
    Q_OBJECT
public:
    static ChangeNotice &instance();
    // Never inside a write transaction: the screens that follow read the tables again.
    static void Send(const QStringList &tables);
    // What a document's save, void or reversal changes: its rows, the stock and the month rows.
    static QStringList Documents()
    {
        return {QStringLiteral("djm"), QStringLiteral("djd"), QStringLiteral("bala"), QStringLiteral("balm")};
    }
    // A till's sale: a document with its payments, and its member's points and spending.
    static QStringList Sales() { return Documents() << QStringLiteral("djsk") << QStringLiteral("member"); }

signals:
    void changed(const QStringList &tables);

private:
    ChangeNotice() = default;
};
