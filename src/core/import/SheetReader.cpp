/*
 * Picks a reader for a spreadsheet by its leading bytes and provides the shared helpers for cell
 * text and column letters. ReadAhead runs Read on a second thread and passes its rows through
 * RowQueue, a bounded queue of row batches, to the row handler on the calling thread. The reader
 * thread groups rows into batches and blocks while the queue is full. The calling thread takes
 * batches until the reader closes the queue, and stops the queue when the handler refuses a row or
 * anything throws. An exception from either side is rethrown on the calling thread only after the
 * reader thread has joined.
 */
#include "SheetReader.h"

#include "SheetFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace SheetFormats {
QString TooManyRows(const SheetLimits &limits)
{
    // Grouped with English separators, so 1000000 reads as 1,000,000 whatever the system locale.
    return QStringLiteral("工作表超过 %1 行，请分成几个文件导入")
        .arg(QLocale(QLocale::English).toString(limits.maxRows));
}
} // namespace SheetFormats

namespace SheetReader {

QString NumberText(double v)
{
    // Whole values below 1e15 print as integers: 6901234567890.0 gives "6901234567890". Values 1.5
    // and 1e15 fall through to 15 significant digits and give "1.5" and "1e+15".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString ColumnName(int col)
{
    QString s;
    // Bijective base 26: col 27 starts with c = 28, which prepends 'B', then c becomes 1, which
    // prepends 'A', giving "AB"; col 0 gives "A".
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
    // The suffix matters only for text files; zip and binary workbooks are recognised by their
    // content alone.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Either zip signature (local file header or empty archive) sends the file to the .xlsx
    // reader.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return SheetFormats::ReadXlsx(path, row, limits);
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return SheetFormats::ReadXls(path, row, limits);
    if (head.isEmpty()) {
        r.error = QStringLiteral("文件是空的");
        return r;
    }
    // A NUL byte anywhere in the first 512 bytes marks binary content, which is never read as CSV,
    // even when the file is named .csv.
    const bool text = !head.contains('\0');
    if (text && (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")))
        return SheetFormats::ReadCsv(path, row, limits);
    r.error = QStringLiteral("这不是电子表格文件（可导入 .xlsx、.xls 或 .csv）");
    return r;
}

namespace {

// One row as the handler will receive it: its number as the spreadsheet shows it, and its cells.
struct ReadRow {
    int number;
    QList<SheetCell> cells;
};

// Rows handed from the reading thread to the working one, a batch at a time.
class RowQueue {
public:
    // At most 256 × 16 = 4096 rows wait in the queue, plus the batch each thread is holding.
    static constexpr int BatchRows = 256;
    static constexpr int MaxBatches = 16;

    // Reading thread: false once the worker wants no more rows.
    bool put(std::vector<ReadRow> &&batch)
    {
        std::unique_lock lock(m_mutex);
        // Blocks the reader while 16 batches wait. stop() wakes it, so put returns false instead
        // of waiting forever.
        m_room.wait(lock, [this] { return m_stopped || m_batches.size() < MaxBatches; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
        return true;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Wakes a take() that is waiting on an empty queue, so it can return false.
        m_ready.notify_one();
    }
    // Working thread: false when the reader has finished and every batch was taken.
    bool take(std::vector<ReadRow> &batch)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_closed || !m_batches.empty(); });
        // After close, batches already queued are still handed out; take returns false only once
        // the queue is empty.
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.notify_one();
        return true;
    }
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        // Dropped batches are never handled, and put() refuses any more.
        m_batches.clear();
        m_room.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<std::vector<ReadRow>> m_batches;
    bool m_closed = false, m_stopped = false;
};

} // namespace

SheetReadResult ReadAhead(const QString &path, const SheetRowHandler &row, const SheetLimits &limits,
                          const std::function<void()> &meanwhile)
{
    RowQueue queue;
    SheetReadResult read;
    std::exception_ptr failed;
    // The lambda captures locals by reference; every exit from this function joins the thread
    // first, so those locals outlive it.
    std::thread reader([&] {
        try {
            std::vector<ReadRow> batch;
            batch.reserve(RowQueue::BatchRows);
            bool wanted = true;
            read = Read(
                path,
                [&](int n, const QList<SheetCell> &cells) {
                    batch.push_back({n, cells});
                    if (int(batch.size()) < RowQueue::BatchRows)
                        return true;
                    // A full batch is handed over. After stop(), put returns false, this handler
                    // returns false, and Read stops reading.
                    wanted = queue.put(std::move(batch));
                    batch = {};
                    batch.reserve(RowQueue::BatchRows);
                    return wanted;
                },
                limits);
            // The last partial batch is handed over unless the worker has already stopped.
            if (wanted && !batch.empty())
                queue.put(std::move(batch));
        } catch (...) {
            failed = std::current_exception();
        }
        // Runs after success and after an exception alike, so take() on the calling thread never
        // waits forever.
        queue.close();
    });
    bool stopped = false;
    try {
        if (meanwhile)
            meanwhile();
        std::vector<ReadRow> batch;
        while (!stopped && queue.take(batch))
            for (const ReadRow &r : batch)
                if (!row(r.number, r.cells)) {
                    stopped = true;
                    break;
                }
    } catch (...) {
        // An exception from meanwhile or the handler stops the reader and joins it before
        // propagating, so the thread never outlives its captured locals.
        queue.stop();
        reader.join();
        throw;
    }
    // Stopping the queue wakes a reader that is blocked in put().
    if (stopped)
        queue.stop();
    reader.join();
    // A reader exception is rethrown only after the join.
    if (failed)
        std::rethrow_exception(failed);
    // The handler's stop is reported even when Read finished before it saw the stop, but it is not
    // reported over a failed read.
    if (stopped && read.ok)
        read.stopped = true;
    return read;
}

} // namespace SheetReader
