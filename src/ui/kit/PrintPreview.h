#pragma once
// The one print preview of the program ("打印预览"): what `paint` draws on the printer, page by
// page; its print button prints on that printer with the same painting.

#include <functional>

class QPrinter;
class QWidget;

void ShowPrintPreview(QWidget *parent, QPrinter *printer, const std::function<void(QPrinter *)> &paint,
                      const std::function<bool()> &stopped = {});
