#pragma once
// The operator logged in for this run; set once by a successful log-in.

#include <QString>

extern QString CurOperNo;   // operator.operno of the stored row; "001" is the administrator
extern QString CurOperName; // operator.opername; stored as the maker of documents
