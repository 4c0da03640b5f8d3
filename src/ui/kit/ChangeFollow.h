#pragma once
// A list screen follows the change notices (core's ChangeNotice) of the tables it shows: a
// change saved elsewhere while the screen is out of sight (another tab) marks it stale, and it
// reads its list again when it is next shown. A screen in sight made the change itself (through
// its own dialog) and keeps its rows as it set them.
//
//   FollowChanges(this, {"goods"}, [this] { refreshList(); });

#include <QStringList>
#include <functional>

class QWidget;

// `refresh` runs on the user-interface thread when the screen is shown again; it calls core
// through CoreCall itself.
void FollowChanges(QWidget *screen, const QStringList &tables, std::function<void()> refresh);
