/*
 * The till's printer, drawer and display actions. Each one loads its settings at call time. When
 * settings are not direct, receipts go through ReceiptPrint on a desktop printer. Otherwise bytes
 * are rendered and passed to send(), which queues them in the background and reports back through
 * a callback. Database steps run inside CoreCall, and when one fails the action stops after
 * CoreCall has reported it.
 */
#include "CounterDevices.h"

#include "AppSession.h"
#include "CashDrawer.h"
#include "CoreCall.h"
#include "ReceiptBytes.h"
#include "ReceiptPrint.h"

#include <QWidget>

namespace CounterDevices {

// Turns the background result into a single text: empty on success, the reason on failure. A
// caller may pass an empty callback, as Display does, to ignore the outcome.
static void send(QWidget *screen, const PrinterLink &link, const QByteArray &bytes,
                 const std::function<void(const QString &why)> &done)
{
    PrinterSend::SendInBackground(link, bytes, screen, [done](bool ok, const QString &why) {
        if (done)
            done(ok ? QString() : why);
    });
}

static QString failureText(const QString &why)
{
    return QStringLiteral("小票打印失败(%1)，单据已保存").arg(why);
}

// Not direct: prints on the desktop printer only when printAfterSale is set and the receipt
// loaded. Direct: CashDrawer::AfterSale builds the bytes, and empty bytes mean nothing to send.
void AfterSale(QWidget *screen, qint64 pid, const Failed &failed)
{
    const ReceiptSettings s = ReceiptSettings::Load();
    if (!s.direct()) {
        if (!s.printAfterSale)
            return;
        std::optional<Receipt> r;
        if (!CoreCall(
                screen, [&] { r = Receipts::Load(pid); }, QStringLiteral("小票打印失败")) ||
            !r)
            return;
        QString why;
        if (!ReceiptPrint::Print(*r, s, &why))
            failed(failureText(why));
        return;
    }
    QByteArray bytes;
    const bool ran = CoreCall(
        screen, [&] { bytes = CashDrawer::AfterSale(pid, s, CurrentSession()); }, QStringLiteral("小票打印失败"));
    if (!ran || bytes.isEmpty())
        return;
    send(screen, s.link, bytes, [failed](const QString &why) {
        if (!why.isEmpty())
            failed(failureText(why));
    });
}

void Reprint(QWidget *screen, const Receipt &r, const std::function<void(const QString &why)> &done)
{
    const ReceiptSettings s = ReceiptSettings::Load();
    send(screen, s.link, ReceiptBytes::Render(r, s.paperMm), done);
}

// The pulse is sent only after the opening was logged. A failed log still returns true, because
// CoreCall has already told the cashier.
bool OpenDrawer(QWidget *screen, QString *why, const Failed &failed)
{
    const ReceiptSettings s = ReceiptSettings::Load();
    if (!s.direct()) {
        *why = QStringLiteral("未设置小票打印机，无法打开钱箱（小票设置）");
        return false;
    }
    if (!CoreCall(
            screen, [&] { CashDrawer::Log(CurrentSession(), CashDrawer::ByKey); }, QStringLiteral("开钱箱失败")))
        return true; // told already
    send(screen, s.link, ReceiptBytes::DrawerOnly(), [failed](const QString &why) {
        if (!why.isEmpty())
            failed(QStringLiteral("开钱箱失败(%1)").arg(why));
    });
    return true;
}

// Uses the settings it is given rather than loading them, so the printer being set up is tested
// before it is saved.
void PrintTest(QWidget *screen, const ReceiptSettings &s, const std::function<void(const QString &why)> &done)
{
    Receipt sample;
    if (!CoreCall(screen, [&] { sample = Receipts::Sample(); }))
        return;
    if (!s.direct()) {
        QString why;
        done(ReceiptPrint::Print(sample, s, &why) ? QString() : why);
        return;
    }
    send(screen, s.link, ReceiptBytes::Render(sample, s.paperMm), done);
}

void Display(QWidget *screen, CustomerDisplay::Light light, double value)
{
    const DisplaySettings d = DisplaySettings::Load();
    if (!d.enabled)
        return;
    // After a sale the display is cleared and shows the change alone.
    const QByteArray first = light == CustomerDisplay::Light::Change ? CustomerDisplay::Clear(d) : QByteArray();
    send(screen, d.link(), first + CustomerDisplay::Show(d, light, value), {});
}

void ClearDisplay(QWidget *screen)
{
    const DisplaySettings d = DisplaySettings::Load();
    if (d.enabled)
        send(screen, d.link(), CustomerDisplay::Clear(d), {});
}

} // namespace CounterDevices
