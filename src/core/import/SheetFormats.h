#pragma once
// The three file formats behind SheetReader::Read; each reads the first worksheet.

#include "SheetReader.h"

namespace SheetFormats {
SheetReadResult ReadXlsx(const QString &path, const SheetRowHandler &row, const SheetLimits &limits);
SheetReadResult ReadXls(const QString &path, const SheetRowHandler &row, const SheetLimits &limits);
SheetReadResult ReadCsv(const QString &path, const SheetRowHandler &row, const SheetLimits &limits);

// "超过 1,000,000 行" and its siblings, shared by the formats.
QString TooManyRows(const SheetLimits &limits);
} // namespace SheetFormats
