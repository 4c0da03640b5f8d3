#pragma once
// A small shop for the till's tests: goods with all four prices and points, one member
// category for each price rule and points rule, and a member in each.

#include "RetailSale.h"
#include "Session.h"
#include "TestDb.h"

struct RetailShop {
    TestDb testDb;
    Session session{QStringLiteral("002"), QStringLiteral("收银员")};

    RetailShop() { AddGoodsAndMembers(); }

    // The goods, member categories and members, into the shop that is connected.
    static void AddGoodsAndMembers()
    {
        // spno, name, lsprice, vipprice, xsprice, score, barcode
        TestDb::exec(QStringLiteral(
            "insert into goods(spno, spname, spmodal, spdw, barcode, hlpcode, lsprice, vipprice, xsprice, score) values"
            " ('G1', '可乐', '330ml', '罐', '6901', 'KL', 10, 8, 7, 1.5),"
            " ('G2', '薯片', '大包', '袋', '6902', 'SP', 85.5, 80, 75, 2),"
            " ('G3', '口香糖', '', '条', '6903', 'KXT', 3.33, 3, 2.5, 0.25),"
            " ('69', '散装糖', '', '斤', '', 'SZT', 12, 12, 12, 0),"
            " ('G0', '赠品', '', '个', '', 'ZP', 0, 0, 0, 0)"));
        // typeno, name, zktype, zkd, jftype, jfrate
        TestDb::exec(QStringLiteral("insert into membertype(typeno, typename, zktype, zkd, jftype, jfrate) values"
                                    " ('ZK', '折扣卡', 'ZK', 0.85, 'JE', 10),"
                                    " ('VIP', '会员价卡', 'VIP', 1, 'SP', 1),"
                                    " ('LS', '零售卡', 'LS', 1, 'NOT', 1),"
                                    " ('XS', '批发卡', 'XS', 1, 'JE', 0),"
                                    " ('NO', '无规则', '', 1, '', 1)"));
        TestDb::exec(QStringLiteral("insert into member(membercode, membername, typeno, qcscore, hjscore, hjje) values"
                                    " ('M-ZK', '张', 'ZK', 5, 10, 100), ('M-VIP', '王', 'VIP', 0, 0, 0),"
                                    " ('M-LS', '李', 'LS', 0, 0, 0), ('M-XS', '赵', 'XS', 0, 0, 0),"
                                    " ('M-NO', '钱', 'NO', 0, 0, 0)"));
    }

    RetailSale newSale() const
    {
        RetailSale s;
        s.NewDocument(session);
        return s;
    }

    // The discount-card member's sale: 2 × 可乐 at 8.50, 口香糖 as a gift, 薯片 at 72.68 (89.68).
    RetailSale memberSale() const
    {
        RetailSale s = newSale();
        s.ChooseMember(QStringLiteral("M-ZK"));
        s.AddLine(QStringLiteral("G1"));
        s.ApplyQuantity(RetailSale::Mode::Line, 2);
        s.AddLine(QStringLiteral("G3"));
        s.MarkGift();
        s.AddLine(QStringLiteral("G2"));
        return s;
    }
};
