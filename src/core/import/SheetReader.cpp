#include "SheetReader.h"

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace SheetFormats {
QString TooManyRows(const SheetLimits &limits)
{
    return QStringLiteral("工作表超过 %1 行，请分成几个文件导入")
        .arg(QLocale(QLocale::English).toString(limits.maxRows));
}
} // namespace SheetFormats

namespace SheetReader {

QString NumberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString ColumnName(int col)
{
    QString s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

SheetReadResult Read(const QString &path, const SheetRowHandler &row, const SheetLimits &limits)
{
    SheetReadResult r;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("无法打开文件 %1").arg(path);
        return r;
    }
    // The file's first bytes say what it is, whatever its name says.
    const QByteArray head = f.read(512);
    f.close();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return SheetFormats::ReadXlsx(path, row, limits);
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return SheetFormats::ReadXls(path, row, limits);
    if (head.isEmpty()) {
        r.error = QStringLiteral("文件是空的");
        return r;
    }
    const bool text = !head.contains('\0');
    if (text && (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")))
        return SheetFormats::ReadCsv(path, row, limits);
    r.error = QStringLiteral("这不是电子表格文件（可导入 .xlsx、.xls 或 .csv）");
    return r;
}

} // namespace SheetReader
