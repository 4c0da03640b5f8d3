#pragma once
// Who is acting: the operator logged in at this program. Core operations that stamp a maker
// (documents' psn_dj, points adjustments' ad_psn) or check one take it as an argument; the
// core keeps no operator of its own.

#include <QString>

struct Session {
    QString operNo;   // operator.operno as stored; "001" is the administrator
    QString operName; // operator.opername; stored as the maker of documents

    bool isAdministrator() const { return operNo == QLatin1String("001"); }
};
