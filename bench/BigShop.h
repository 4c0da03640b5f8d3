#pragma once
// Generator of a big shop: categories, brands, vendors, members, goods and one year of
// purchase receipts, stocktakes and retail sales, posted to stock.

#include <QString>

struct BigShopSize {
    int goods = 100000;
    int members = 10000;
    int lines = 1000000;
};

// Fills the open shop database (a new one) and returns a short description of what it made.
QString GenerateBigShop(const BigShopSize &size);
