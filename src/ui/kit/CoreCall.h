#pragma once
// The one boundary between a screen and the core. A slot that calls the core runs the call
// through CoreCall: a DbError (or any other exception) raised inside is shown through the
// message service as "错误" and never leaves the slot, so no exception crosses Qt's signal
// and event machinery. The core's transaction guards have rolled back by then.
//
//   void TfrmX::btnSaveClick() {
//       CoreCall(this, [&] { XData::Save(...); refresh(); });
//   }

#include "Sql.h" // ExceptionText

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Runs `action`; true when it finished, false when it raised (the error was shown, prefixed
// by `failurePrefix` when given: "保存失败(" + text + ")").
bool CoreCall(QWidget *parent, const std::function<void()> &action, const QString &failurePrefix = QString());

// The same for an action with a result; empty when it raised.
template <class T>
std::optional<T> CoreValue(QWidget *parent, const std::function<T()> &action, const QString &failurePrefix = QString())
{
    std::optional<T> result;
    CoreCall(
        parent, [&] { result = action(); }, failurePrefix);
    return result;
}

// A dialog or screen whose constructor reads the database, made through CoreCall: null, with
// "打开失败(…)" shown, when it could not be made.
//   const auto d = CoreMake<TfrmSelGoods>(this, this); if (d && d->exec() == QDialog::Accepted) ...
template <class W, class... Args>
std::unique_ptr<W> CoreMake(QWidget *parent, Args &&...args)
{
    std::unique_ptr<W> w;
    CoreCall(
        parent, [&] { w = std::make_unique<W>(std::forward<Args>(args)...); }, QStringLiteral("打开失败"));
    return w;
}
