#pragma once
// jxc-admin's spreadsheet commands (import, template, export goods), one function each.

#include <QStringList>

namespace AdminImport {
// import KIND PATH FILE [--dry-run] [--key code|barcode] [--create-missing] [--problems FILE.xlsx]
int Import(const QStringList &args);
// template KIND FILE [--db PATH]
int Template(const QStringList &args);
// export goods [--out FILE] [--db PATH]
int ExportGoods(const QStringList &args);
// The lines of the usage text for these commands.
QString Usage();
} // namespace AdminImport
