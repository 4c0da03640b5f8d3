#pragma once
// The till's receipt printer, cash drawer and customer display as the screens use them: every
// sending runs off the screens' thread (PrinterSend::SendInBackground), and its outcome comes
// back to the screen that asked, within the printer's time.

#include "CustomerDisplay.h"
#include "Receipt.h"

#include <functional>

class QWidget;

namespace CounterDevices {

using Failed = std::function<void(const QString &message)>; // "小票打印失败(…)，单据已保存"

// After a sale was saved: its receipt (when printed after each sale) and the drawer (when the
// sale took or gave back cash, each opening logged) on the receipt printer. A printer of the
// desktop prints the receipt as before. `failed` is told what went wrong; the sale stays saved.
void AfterSale(QWidget *screen, qint64 pid, const Failed &failed);
// A stored sale's receipt again (the past documents' 打印); `done` gets an empty text or the reason.
void Reprint(QWidget *screen, const Receipt &r, const std::function<void(const QString &why)> &done);
// The drawer key: the pulse alone, logged. False with the reason when no receipt printer is set.
bool OpenDrawer(QWidget *screen, QString *why, const Failed &failed);
// The sample receipt on the printer being set up (打印测试).
void PrintTest(QWidget *screen, const ReceiptSettings &s, const std::function<void(const QString &why)> &done);
// The customer display, when one is set: a number with its light, or cleared.
void Display(QWidget *screen, CustomerDisplay::Light light, double value);
void ClearDisplay(QWidget *screen);

} // namespace CounterDevices
