#pragma once
// The shop works in Chinese whatever the machine's language: QLocale's default (numbers and
// dates) is zh_CN, and Qt's own dialogs speak Chinese (确定/取消, the words of the file
// dialog). Every program that links the screens, the screen tests too, gets this as its
// application object starts.

void InstallChineseLocale();
