#pragma once
// The name of the business using the program (parameter "DW"), shown on the status bar.

#include <QString>

namespace ShopName {
QString Load();
// Stores the name; a shop database that lost its "DW" row gets it back.
void Save(const QString &name);
} // namespace ShopName
