#pragma once
// Base of the screens that live on a tab page of the main window. The page owns the screen;
// closing the tab asks CanClosePage first.

#include <QWidget>

class KeyPreview;
class QKeyEvent;

class TfrmInBase : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInBase(QWidget *parent = nullptr);

    // Asked before the tab closes; false keeps it open. An exception keeps it open too.
    virtual bool CanClosePage() { return true; }
    // Document editors start a new document here when the navigation creates their page.
    virtual void StartNewDocument() {}

    // The navigation entry (menus.menuid) that opened the screen.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Keys of the screen, seen before its controls (Enter moves on, Esc, own keys).
    KeyPreview *keyPreview() const { return m_keys; }

protected:
    // The screen's own keys, before its controls; true consumes the key.
    virtual bool FormKeyDown(QKeyEvent *) { return false; }

private:
    KeyPreview *m_keys;
    int m_tag = 0;
};
